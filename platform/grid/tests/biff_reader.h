/*
 * Splits a BIFF byte stream into records and renders them as text, so tests can check what the
 * Excel writer produced. readBiffRecords walks the stream one four-byte header at a time
 * (little-endian id, then body length). dumpBiff names the records it knows, decodes cell and font
 * records into readable fields, and shows any other record's bytes in hex.
 */
#pragma once
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

// Reads the records of a BIFF stream back, for checking what the Excel writer produced.
struct BiffRecord {
    quint16 id = 0;
    QByteArray data;
    // The caller must leave two bytes at offset within data, since the read is not bounds-checked.
    int u16(int offset) const { return qFromLittleEndian<quint16>(data.constData() + offset); }
};

inline std::vector<BiffRecord> readBiffRecords(const QByteArray& bytes) {
    std::vector<BiffRecord> records;
    int at = 0;
    while (at < bytes.size()) {
        if (at + 4 > bytes.size()) throw std::runtime_error("truncated record header");
        const quint16 id = qFromLittleEndian<quint16>(bytes.constData() + at);
        const quint16 size = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
        // A body longer than the bytes left throws: a header at 10 with size 8 in 20 bytes needs
        // 10 + 4 + 8 = 22.
        if (at + 4 + size > bytes.size()) throw std::runtime_error("truncated record body");
        records.push_back({id, bytes.mid(at + 4, size)});
        at += 4 + size;
    }
    return records;
}

inline QString fromWindows1252(const QByteArray& bytes) {
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    QString out;
    for (char b : bytes) {
        const quint8 u = quint8(b);
        // Bytes 0x80 to 0x9F take their character from the table; every other byte becomes the
        // code point of the same value.
        out += (u >= 0x80 && u < 0xA0) ? QChar(high[u - 0x80]) : QChar(u);
    }
    return out;
}

// A readable line per record: cells decoded, other records by name with their bytes in hex.
inline QString dumpBiff(const QByteArray& bytes) {
    static const std::map<quint16, const char*> names = {
        {0x0409, "BOF"},        {0x000A, "EOF"},    {0x0042, "CODEPAGE"}, {0x0231, "FONT"},
        {0x041E, "FORMAT"},     {0x0443, "XF"},     {0x0293, "STYLE"},    {0x007D, "COLINFO"},
        {0x0200, "DIMENSIONS"}, {0x0201, "BLANK"},  {0x0203, "NUMBER"},   {0x0204, "LABEL"},
        {0x0205, "BOOLERR"},    {0x023E, "WINDOW2"}};
    QString out;
    for (const BiffRecord& r : readBiffRecords(bytes)) {
        const auto name = names.find(r.id);
        out +=
            name == names.end() ? QStringLiteral("0x%1").arg(r.id, 4, 16, QChar('0')) : QString(name->second);
        if (r.id == 0x0204) {
            // Row, column and XF sit at offsets 0, 2 and 4, the text length at 6, and the text
            // from 8; a length that does not cover the whole body is flagged.
            const int length = r.u16(6);
            out += QStringLiteral(" r%1 c%2 xf%3 \"%4\"")
                       .arg(r.u16(0))
                       .arg(r.u16(2))
                       .arg(r.u16(4))
                       .arg(fromWindows1252(r.data.mid(8, length))
                                .replace(u'\r', QLatin1String("\\r"))
                                .replace(u'\n', QLatin1String("\\n")));
            if (8 + length != r.data.size()) out += QStringLiteral(" (length mismatch)");
        } else if (r.id == 0x0203) {
            // The value is the little-endian double at offset 6.
            out += QStringLiteral(" r%1 c%2 xf%3 %4")
                       .arg(r.u16(0))
                       .arg(r.u16(2))
                       .arg(r.u16(4))
                       .arg(qFromLittleEndian<double>(r.data.constData() + 6));
        } else if (r.id == 0x0205) {
            out += QStringLiteral(" r%1 c%2 xf%3 %4")
                       .arg(r.u16(0))
                       .arg(r.u16(2))
                       .arg(r.u16(4))
                       .arg(r.data.at(7) == 0 ? (r.data.at(6) ? "TRUE" : "FALSE") : "error");
        } else if (r.id == 0x0201) {
            out += QStringLiteral(" r%1 c%2 xf%3").arg(r.u16(0)).arg(r.u16(2)).arg(r.u16(4));
        } else if (r.id == 0x0231) {
            // The name's length is the byte at offset 6, and its bytes follow from 7.
            out += QStringLiteral(" %1 twips options %2 \"%3\"")
                       .arg(r.u16(0))
                       .arg(r.u16(2))
                       .arg(QString::fromLatin1(r.data.mid(7, quint8(r.data.at(6)))));
        } else if (!r.data.isEmpty()) {
            out += u' ' + QString::fromLatin1(r.data.toHex(' '));
        }
        out += u'\n';
    }
    return out;
}
