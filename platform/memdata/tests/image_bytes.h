/*
 * Writes table images byte by byte for the tests, so each test states the format itself without
 * relying on the code under test. Every appender adds to one growing QByteArray and returns the
 * builder, so a whole image is written as one chain such as header, column count, descriptors,
 * then values. Integers and doubles go out little-endian through one private helper. The
 * conversions let a finished builder be handed straight to code taking a QByteArray or a
 * QByteArrayView. fieldDef builds the schema entries that the tests pair with these images.
 */
#pragma once
#include "platform/db/types.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QtEndian>
#include <cstring>

namespace memdata::test {

// Writes image bytes by hand, so that tests state the format without the writer's help.
class ImageBytes {
public:
    ImageBytes& raw(QByteArrayView bytes) {
        bytes_.append(bytes);
        return *this;
    }
    // Only the low byte of value is appended, so callers pass flags and byte values in 0..255.
    ImageBytes& u8(int value) {
        bytes_.append(char(value));
        return *this;
    }
    ImageBytes& i16(qint16 value) { return le(value); }
    ImageBytes& i32(qint32 value) { return le(value); }
    ImageBytes& i64(qint64 value) { return le(value); }
    ImageBytes& f64(double value) {
        // The double's bit pattern is copied into an integer, not converted, so it goes out
        // little-endian exactly like the integers and a NaN keeps its bits.
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return le(bits);
    }
    ImageBytes& header(double version = 1.91) { return raw("Ver").f64(version); }
    // The name length counts the terminating zero byte: for "Key" this writes size, code, the
    // length 4, the three name bytes, then 0.
    ImageBytes& column(QByteArrayView name, qint16 code, qint32 size) {
        return i32(size).i16(code).i16(qint16(name.size() + 1)).raw(name).u8(0);
    }
    // Values in the layout of version 1.85 and later.
    ImageBytes& text(QByteArrayView chars) { return u8(1).i32(qint32(chars.size())).raw(chars); }
    ImageBytes& int32(qint32 value) { return u8(1).i32(value); }
    // Tests pass the column's value width for fixed-width columns, so a null integer column is
    // null(4), while a null text is null() with no bytes after the flag.
    ImageBytes& null(int valueBytes = 0) { return u8(0).raw(QByteArray(valueBytes, '\0')); }

    const QByteArray& bytes() const { return bytes_; }
    // Lets a builder be passed straight to loadImage and other calls that take bytes.
    operator QByteArray() const { return bytes_; }
    operator QByteArrayView() const { return bytes_; }
    qsizetype size() const { return bytes_.size(); }

private:
    // qToLittleEndian puts the bytes in file order whatever the host's order is, so images built
    // on any machine are identical.
    template <typename T> ImageBytes& le(T value) {
        char buf[sizeof(T)];
        qToLittleEndian(value, buf);
        bytes_.append(buf, qsizetype(sizeof(T)));
        return *this;
    }
    QByteArray bytes_;
};

// Fills only name, type and size; every other FieldDef member keeps its default.
inline db::FieldDef fieldDef(const QString& name, db::FieldType type, int size = 0) {
    db::FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    return def;
}

// The 32-byte image of a table with one integer column "Key" and one row holding 7.
inline QByteArray keyExample() {
    return QByteArray::fromHex("566572"
                               "8FC2F5285C8FFE3F"
                               "01000000"
                               "04000000"
                               "0300"
                               "0400"
                               "4B6579"
                               "00"
                               "01"
                               "07000000");
}

} // namespace memdata::test
