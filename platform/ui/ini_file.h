#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pelmo::ui {

// A settings file of "[Section]" headers and "Key=Value" lines. Section and key names match ignoring
// letter case and keep the order in which they were first written. The file is read once when the
// object is made; writes change the object and reach the disk only through save(), which replaces
// the file as a whole (QSaveFile), so a failed write never leaves half a file.
//
// Section names and keys are written escaped ('%' and two hex digits per UTF-8 byte) wherever
// they hold what the file's structure uses: line breaks and other control characters, '%', '='
// in a key, a '[' or ';' that would begin a key's line, blanks at either end. So any name reads
// back as it was written, and no name can make a line of its own.
class IniFile {
public:
    // Settings files are small; one larger than this is refused unread (isValid() is false), so
    // that a damaged or planted file cannot hold a window up.
    static constexpr qint64 MaxFileBytes = qint64(4) << 20;

    // Reads the file; a missing file is an empty, valid one.
    explicit IniFile(const QString& path);

    QString path() const { return path_; }
    // False when the file exists but could not be read; errorString() says why.
    bool isValid() const { return errorString_.isEmpty(); }
    QString errorString() const { return errorString_; }

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // The stored text, or nullopt when the key is missing.
    std::optional<QString> value(const QString& section, const QString& key) const;

    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A missing key or a text that is not of the type gives the fallback.
    int readInteger(const QString& section, const QString& key, int fallback = 0) const;
    double readFloat(const QString& section, const QString& key, double fallback = 0.0) const;
    bool readBool(const QString& section, const QString& key, bool fallback = false) const;

    // A line break in a value is stored as a blank: a value is one line of the file.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeFloat(const QString& section, const QString& key, double value);
    void writeBool(const QString& section, const QString& key, bool value);

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

    // Writes the whole file; false (with errorString()) when it could not be written.
    bool save();
    // Whether the last save() failed for want of room on the disk.
    bool diskFull() const { return diskFull_; }

    // The text forms used for the typed values.
    static std::optional<int> toInteger(const QString& text);
    static std::optional<double> toFloat(const QString& text);
    static std::optional<bool> toBool(const QString& text);
    static QString fromFloat(double value);

private:
    // A run of UTF-8 bytes: of the file as read (position >= 0), or of what writes added
    // (~position). A parse so copies nothing per line, and both texts only ever grow.
    struct Span {
        qint32 position = 0;
        qint32 length = 0;
    };
    struct Entry {
        Span key;
        Span value;
        qint32 next = -1; // the section's next entry
    };
    struct Section {
        Span name;
        qint32 first = -1;
        qint32 last = -1;
        qint32 count = 0;
        bool erased = false; // erased sections stay, so that indexes hold
    };
    // Open addressing over (hash, index); the caller tells whether an index holds the name.
    class Index {
    public:
        template <typename Same> qint32 find(quint32 hash, Same same) const;
        void reserve(size_t count);
        void insert(quint32 hash, qint32 index);
        void remove(quint32 hash, qint32 index);

    private:
        struct Slot {
            quint32 hash = 0;
            qint32 index = -1;
        };
        std::vector<Slot> slots_;
        size_t used_ = 0;
    };

    QByteArrayView bytes(Span span) const;
    QString string(Span span) const { return QString::fromUtf8(bytes(span)); }
    Span keep(QByteArrayView utf8);
    template <typename Name> qint32 findSection(Name name, quint32 hash) const;
    qint32 findSection(const QString& name) const;
    qint32 addSection(Span name, quint32 hash);
    template <typename Name> qint32 findEntry(qint32 section, Name key) const;
    void setValue(qint32 section, Span key, Span value);
    void parse();

    QString path_;
    QString errorString_;
    bool diskFull_ = false;
    QByteArray text_;  // the file as read
    QByteArray added_; // what writes added, one after the other
    std::vector<Section> sections_;
    std::vector<Entry> entries_;
    Index sectionIndex_;
    Index keyIndex_; // (section, key) of the sections that outgrow a glance along their keys
};

} // namespace pelmo::ui
