#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelmo::ui {

// A settings file of "[Section]" headers and "Key=Value" lines. Section and key names match ignoring
// letter case and keep the order in which they were first written. The file is read once when the
// object is made; writes change the object and reach the disk only through save(), which replaces
// the file as a whole (QSaveFile), so a failed write never leaves half a file.
class IniFile {
public:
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

    // The text forms used for the typed values.
    static std::optional<int> toInteger(const QString& text);
    static std::optional<double> toFloat(const QString& text);
    static std::optional<bool> toBool(const QString& text);
    static QString fromFloat(double value);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section& sectionForWrite(const QString& name);
    void parse(const QString& text);

    QString path_;
    QString errorString_;
    QList<Section> sections_;
};

} // namespace pelmo::ui
