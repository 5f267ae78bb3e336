#include "platform/ui/ini_file.h"

#include <QFile>
#include <QSaveFile>

namespace pelmo::ui {

namespace {

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value with blanks at either end is written in double quotes so that they survive the reading,
// which trims what surrounds a value.
QString encodeValue(const QString& value) {
    if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace() ||
                             (value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString decodeValue(const QString& text) {
    const QString value = text.trimmed();
    if (value.size() >= 2 && value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) {
    QFile file(path_);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        errorString_ = file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorString_ = file.errorString();
        return;
    }
    parse(QString::fromUtf8(bytes));
}

void IniFile::parse(const QString& text) {
    Section* current = nullptr;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The last bracket closes the name: names made from captions and file names may hold "]".
            const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
            if (close < 0) continue;
            current = &sectionForWrite(line.mid(1, close - 1).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || !current) continue; // not a key line: ignored, as every reader of such files does
        const QString key = line.left(eq).trimmed();
        const QString value = decodeValue(line.mid(eq + 1));
        bool replaced = false;
        for (Entry& e : current->entries)
            if (sameName(e.key, key)) {
                e.value = value;
                replaced = true;
            }
        if (!replaced) current->entries.append({key, value});
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& s : sections_)
        if (sameName(s.name, name)) return &s;
    return nullptr;
}

IniFile::Section& IniFile::sectionForWrite(const QString& name) {
    for (Section& s : sections_)
        if (sameName(s.name, name)) return s;
    sections_.append({name, {}});
    return sections_.last();
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : sections_)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            names << e.key;
    return names;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return value(section, key).has_value();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (sameName(e.key, key)) return e.value;
    return std::nullopt;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    const auto text = value(section, key);
    return text ? toInteger(*text).value_or(fallback) : fallback;
}

double IniFile::readFloat(const QString& section, const QString& key, double fallback) const {
    const auto text = value(section, key);
    return text ? toFloat(*text).value_or(fallback) : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const {
    const auto text = value(section, key);
    return text ? toBool(*text).value_or(fallback) : fallback;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Section& s = sectionForWrite(section);
    QString stored = value;
    stored.replace(QLatin1String("\r\n"), QLatin1String(" "));
    stored.replace(QLatin1Char('\r'), QLatin1Char(' '));
    stored.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entry& e : s.entries)
        if (sameName(e.key, key)) {
            e.value = stored;
            return;
        }
    s.entries.append({key, stored});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
    writeString(section, key, fromFloat(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    for (Section& s : sections_)
        if (sameName(s.name, section))
            s.entries.removeIf([&](const Entry& e) { return sameName(e.key, key); });
}

void IniFile::eraseSection(const QString& section) {
    sections_.removeIf([&](const Section& s) { return sameName(s.name, section); });
}

bool IniFile::save() {
    QString text;
    for (const Section& s : sections_) {
        text += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + encodeValue(e.value) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        errorString_ = file.errorString();
        return false;
    }
    file.write(text.toUtf8());
    if (!file.commit()) {
        errorString_ = file.errorString();
        return false;
    }
    errorString_.clear();
    return true;
}

std::optional<int> IniFile::toInteger(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<double> IniFile::toFloat(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<bool> IniFile::toBool(const QString& text) {
    const auto v = toInteger(text);
    if (!v) return std::nullopt;
    return *v != 0;
}

QString IniFile::fromFloat(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace pelmo::ui
