/*
 * Loads a settings file of [section] headers and key=value lines into one byte buffer, holding
 * each name and value as a span into that buffer. Text written later goes into a second buffer.
 * Sections and each section's keys form linked lists inside vectors, kept in file order. Sections
 * are found through an open-addressing hash index, and so are the keys of any section with more
 * than eight. Names match regardless of letter case. Writes change only memory; save rewrites the
 * whole file, escaping names and quoting values so that reading the file again gives back the same
 * text.
 */
#include "platform/ui/ini_file.h"
#include "platform/ui/full_disk.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <cstring>

namespace pelmo::ui {

namespace {

// A value with blanks at either end is written in double quotes so that they survive the reading,
// which trims what surrounds a value.
QString encodeValue(const QString& value) {
    // A value wrapped in blanks or in quotes is quoted once more, because reading strips one outer
    // pair. For example, `"x"` is written as `""x""` and reads back as `"x"`.
    if (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace() ||
                             (value.front() == QLatin1Char('"') && value.back() == QLatin1Char('"'))))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

enum class NameKind { Section, Key };

// Which characters of a name the file's structure would take for its own.
class NameEscapes {
public:
    // first_ and last_ bound the name's non-blank middle. Positions outside it are escaped.
    NameEscapes(QStringView name, NameKind kind) : name_(name), kind_(kind) {
        while (first_ < name.size() && name[first_].isSpace())
            ++first_;
        last_ = name.size();
        while (last_ > first_ && name[last_ - 1].isSpace())
            --last_;
    }
    bool operator()(qsizetype i) const {
        const QChar c = name_[i];
        // '%' is escaped too, so decoding on reading cannot change a literal one. Control
        // characters such as newline would split the line.
        if (c == u'%' || c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
        // An '=' would end the key early. A leading '[' or ';' would make the line read as a
        // section header or a comment.
        if (kind_ == NameKind::Key && (c == u'=' || (i == 0 && (c == u'[' || c == u';')))) return true;
        return i < first_ || i >= last_; // the reading trims blanks at the ends
    }

private:
    QStringView name_;
    NameKind kind_;
    qsizetype first_ = 0;
    qsizetype last_ = 0;
};

QString escapeName(const QString& name, NameKind kind) {
    const NameEscapes escaped(name, kind);
    bool any = false;
    // A first pass returns the name unchanged when no character needs escaping.
    for (qsizetype i = 0; i < name.size() && !any; ++i)
        any = escaped(i);
    if (!any) return name;
    QString out;
    for (qsizetype i = 0; i < name.size();) {
        // A surrogate pair is taken whole, so it is escaped as its four UTF-8 bytes. '%' becomes
        // "%25", and a leading space becomes "%20".
        const qsizetype n = name[i].isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        if (!escaped(i))
            out += QStringView(name).mid(i, n);
        else
            for (const char byte : QStringView(name).mid(i, n).toUtf8())
                out += QStringLiteral("%%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
        i += n;
    }
    return out;
}

// Above this many keys a section's keys are indexed; below, a look along them is quicker.
constexpr qint32 kKeysWithoutIndex = 8;

// ---- Names ----
// Names match ignoring letter case, as the file's readers always did. Names of the file are
// UTF-8 and the callers' are UTF-16; both hash by their folded code points, and equal hashes are
// confirmed by the case-blind comparison. ASCII, nearly every name, takes a short way.

bool isAscii(QByteArrayView utf8) {
    for (const char c : utf8)
        if (uchar(c) >= 0x80) return false;
    return true;
}

bool isAscii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char asciiFolded(uchar c) {
    // The unsigned subtraction is below 26 only for 'A'..'Z'. Every other byte wraps to a large
    // value and is kept as it is.
    return char(uint(c) - 'A' < 26u ? c + ('a' - 'A') : c);
}

void mix(quint64& h, char32_t c) {
    // One FNV-1a step using the 64-bit prime. The offset basis is set by the callers.
    h = (h ^ c) * 0x100000001b3ull;
}

quint32 finish(quint64 h) {
    // The high half is folded into the low half, so all 64 bits affect the 32-bit hash.
    return quint32(h ^ (h >> 32));
}

quint32 nameHash(QStringView text) {
    quint64 h = 0xcbf29ce484222325ull;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            mix(h, char32_t(asciiFolded(uchar(c))));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        mix(h, QChar::toCaseFolded(c));
    }
    return finish(h);
}

quint32 nameHash(QByteArrayView utf8) {
    quint64 h = 0xcbf29ce484222325ull;
    for (const char c : utf8) {
        // At the first non-ASCII byte the name is hashed again as UTF-16, so it gets the same hash
        // as the caller's form of the name.
        if (uchar(c) >= 0x80) return nameHash(QString::fromUtf8(utf8));
        mix(h, char32_t(asciiFolded(uchar(c))));
    }
    return finish(h);
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    // With equal lengths, bytes are compared while both are ASCII. A difference between two ASCII
    // bytes settles the answer. A non-ASCII byte falls through to the full case-blind comparison,
    // because folding can change byte lengths.
    if (a.size() == b.size()) {
        qsizetype i = 0;
        while (i < a.size() && uchar(a[i]) < 0x80 && uchar(b[i]) < 0x80 &&
               asciiFolded(uchar(a[i])) == asciiFolded(uchar(b[i])))
            ++i;
        if (i == a.size()) return true;
        if (uchar(a[i]) < 0x80 && uchar(b[i]) < 0x80) return false;
    } else if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

bool sameName(QByteArrayView a, QStringView b) {
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (asciiFolded(uchar(a[i])) != asciiFolded(uchar(b[i].unicode()))) return false;
        return true;
    }
    return QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

quint32 keyHash(qint32 section, quint32 key) {
    // The section number and the key hash are combined with the 64-bit golden-ratio multiplier, so
    // one key index can serve every section, and the high 32 bits are kept.
    const quint64 h = (quint64(quint32(section)) << 32 | key) * 0x9E3779B97F4A7C15ull;
    return quint32(h >> 32);
}

// ---- UTF-8 lines ----

// The character at i and its byte count; a byte that begins no character counts as one.
char32_t characterAt(const char* c, qint32 i, qint32 end, qint32& length) {
    const uchar b = uchar(c[i]);
    length = 1;
    if (b < 0x80) return b;
    // The lead byte gives the number of continuation bytes. For example, "é" is C3 A9: 0xC3 & 0x1F
    // = 0x03, and (0x03 << 6) | 0x29 = U+00E9.
    const int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // A stray continuation byte, or a sequence cut off by the range's end, counts as one
    // replacement character.
    if (more == 0 || i + more >= end) return QChar::ReplacementCharacter;
    char32_t cp = b & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        const uchar next = uchar(c[i + k]);
        if ((next & 0xC0) != 0x80) return QChar::ReplacementCharacter;
        cp = cp << 6 | (next & 0x3F);
    }
    length = more + 1;
    return cp;
}

bool asciiBlank(uchar c) {
    // '\t'..'\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Blanks off both ends of c[from, to), as QString::trimmed takes them.
void trim(const char* c, qint32& from, qint32& to) {
    while (from < to) {
        const uchar b = uchar(c[from]);
        if (b < 0x80) {
            if (!asciiBlank(b)) break;
            ++from;
            continue;
        }
        qint32 length;
        if (!QChar::isSpace(characterAt(c, from, to, length))) break;
        from += length;
    }
    while (to > from) {
        const uchar b = uchar(c[to - 1]);
        if (b < 0x80) {
            if (!asciiBlank(b)) break;
            --to;
            continue;
        }
        qint32 start = to - 1;
        // The loop steps back over continuation bytes to the lead byte of the last character.
        // Trimming stops unless that character is a space that ends exactly at `to`.
        while (start > from && (uchar(c[start]) & 0xC0) == 0x80)
            --start;
        qint32 length;
        const char32_t cp = characterAt(c, start, to, length);
        if (!QChar::isSpace(cp) || start + length != to) break;
        to = start;
    }
}

bool holds(const char* c, qint32 from, qint32 to, char what) {
    return std::memchr(c + from, what, size_t(to - from)) != nullptr;
}

QByteArray unescapeName(QByteArrayView name) {
    // %XX sequences turn back into bytes. The caller keeps the result in added_.
    return QByteArray::fromPercentEncoding(name.toByteArray());
}

} // namespace

// ---- Index ----

template <typename Same> qint32 IniFile::Index::find(quint32 hash, Same same) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    // Linear probing over a power-of-two table, stopping at the first empty slot. reserve keeps
    // the table at most half full, so an empty slot always exists.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.index < 0) return -1;
        if (slot.hash == hash && same(slot.index)) return slot.index;
    }
}

void IniFile::Index::reserve(size_t count) {
    size_t wanted = 16;
    // The size is a power of two, at least 16, and at least twice the count. For example, 20
    // entries give 64 slots.
    while (wanted < 2 * count)
        wanted *= 2;
    if (wanted <= slots_.size()) return;
    // The old slots are swapped out and inserted again, because the mask changes with the size.
    std::vector<Slot> old(wanted);
    old.swap(slots_);
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.index >= 0) insert(slot.hash, slot.index);
}

void IniFile::Index::insert(quint32 hash, qint32 index) {
    // The table grows before an insert would make it more than half full.
    if (2 * (used_ + 1) > slots_.size()) reserve(used_ + 1);
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].index >= 0)
        i = (i + 1) & mask;
    slots_[i] = {hash, index};
    ++used_;
}

void IniFile::Index::remove(quint32 hash, qint32 index) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].index != index) {
        if (slots_[i].index < 0) return;
        i = (i + 1) & mask;
    }
    // Later slots of the same run move up, so that no look-up stops short at the gap.
    for (size_t j = (i + 1) & mask; slots_[j].index >= 0; j = (j + 1) & mask) {
        const size_t home = slots_[j].hash & mask;
        // When the entry's home lies cyclically in (i, j], it is still reachable without crossing
        // the gap and stays put. Otherwise it moves into the gap, and the gap moves to j.
        const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (between) continue;
        slots_[i] = slots_[j];
        i = j;
    }
    slots_[i] = Slot{};
    --used_;
}

// ---- Reading ----

IniFile::IniFile(const QString& path) : path_(path) {
    QFile file(path_);
    // A missing file leaves the object empty, with no error. Saving will create the file.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        errorString_ = file.errorString();
        return;
    }
    const QString tooLarge =
        QStringLiteral("The file is larger than the %1 MB a settings file may hold").arg(MaxFileBytes >> 20);
    if (file.size() > MaxFileBytes) {
        errorString_ = tooLarge;
        return;
    }
    text_ = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        errorString_ = file.errorString();
        text_.clear();
        return;
    }
    // A file that grew since its size was taken is held to the same bound.
    if (text_.size() > MaxFileBytes) {
        errorString_ = tooLarge;
        text_.clear();
        return;
    }
    parse();
}

// A negative position is the bitwise complement of an offset into added_. Spans hold offsets, not
// pointers, so they stay valid as either buffer grows.
QByteArrayView IniFile::bytes(Span span) const {
    return span.position >= 0 ? QByteArrayView(text_.constData() + span.position, span.length)
                              : QByteArrayView(added_.constData() + ~span.position, span.length);
}

IniFile::Span IniFile::keep(QByteArrayView utf8) {
    // For example, with 10 bytes already kept, the new span's position is ~10 = -11.
    const Span span{~qint32(added_.size()), qint32(utf8.size())};
    added_ += utf8;
    return span;
}

void IniFile::parse() {
    const char* const c = text_.constData();
    const qint32 size = qint32(text_.size());
    // Room for as many entries as there could be lines and as many sections as there are
    // brackets, reserved and touched only as used, so that neither list grows by copies.
    entries_.reserve(size_t(size / 3 + 1));
    qsizetype brackets = 0;
    for (const char* p = c; (p = static_cast<const char*>(std::memchr(p, '[', size_t(c + size - p)))); ++p)
        ++brackets;
    const size_t sections = size_t(std::min<qsizetype>(brackets, size / 3 + 1));
    sections_.reserve(sections);
    sectionIndex_.reserve(sections);

    // A UTF-8 byte order mark at the start is skipped.
    qint32 pos = text_.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qint32 current = -1;
    // The `<=` lets a last line with no newline be read. An empty pass at the end is harmless.
    while (pos <= size) {
        const char* newline = static_cast<const char*>(std::memchr(c + pos, '\n', size_t(size - pos)));
        const qint32 end = newline ? qint32(newline - c) : size;
        qint32 from = pos, to = end;
        pos = end + 1;
        trim(c, from, to);
        // Blank lines and lines starting with ';' are skipped.
        if (from == to || c[from] == ';') continue;
        if (c[from] == '[') {
            // The last bracket closes the name: names made from captions and file names may hold "]".
            qint32 close = to - 1;
            while (close > from && c[close] != ']')
                --close;
            if (close == from) continue;
            qint32 a = from + 1, b = close;
            trim(c, a, b);
            const Span span = holds(c, a, b, '%') ? keep(unescapeName(QByteArrayView(c + a, b - a))) : Span{a, b - a};
            const quint32 hash = nameHash(bytes(span));
            current = findSection(bytes(span), hash);
            // A section header that repeats an earlier one, in any letter case, adds its keys to
            // the first section.
            if (current < 0) current = addSection(span, hash);
            continue;
        }
        const char* eq = static_cast<const char*>(std::memchr(c + from, '=', size_t(to - from)));
        // Keys before any section header, and lines with an empty key, are dropped.
        if (!eq || eq == c + from || current < 0) continue; // not a key line: ignored, as every reader of such files does
        qint32 keyFrom = from, keyTo = qint32(eq - c);
        qint32 valueFrom = keyTo + 1, valueTo = to;
        trim(c, keyFrom, keyTo);
        trim(c, valueFrom, valueTo);
        // Exactly one pair of surrounding quotes is removed, matching encodeValue.
        if (valueTo - valueFrom >= 2 && c[valueFrom] == '"' && c[valueTo - 1] == '"') {
            ++valueFrom;
            --valueTo;
        }
        const Span key = holds(c, keyFrom, keyTo, '%') ? keep(unescapeName(QByteArrayView(c + keyFrom, keyTo - keyFrom)))
                                                       : Span{keyFrom, keyTo - keyFrom};
        // A key that repeats within a section replaces the earlier value, and the key keeps its
        // first place.
        setValue(current, key, Span{valueFrom, valueTo - valueFrom});
    }
}

template <typename Name> qint32 IniFile::findSection(Name name, quint32 hash) const {
    return sectionIndex_.find(hash, [&](qint32 s) { return sameName(bytes(sections_[size_t(s)].name), name); });
}

qint32 IniFile::findSection(const QString& name) const {
    return findSection(QStringView(name), nameHash(QStringView(name)));
}

qint32 IniFile::addSection(Span name, quint32 hash) {
    sections_.push_back({name});
    const qint32 added = qint32(sections_.size() - 1);
    sectionIndex_.insert(hash, added);
    return added;
}

template <typename Name> qint32 IniFile::findEntry(qint32 section, Name key) const {
    const Section& s = sections_[size_t(section)];
    // Sections with eight keys or fewer are searched by walking their list.
    if (s.count > kKeysWithoutIndex)
        return keyIndex_.find(keyHash(section, nameHash(key)),
                              [&](qint32 e) { return sameName(bytes(entries_[size_t(e)].key), key); });
    for (qint32 e = s.first; e >= 0; e = entries_[size_t(e)].next)
        if (sameName(bytes(entries_[size_t(e)].key), key)) return e;
    return -1;
}

void IniFile::setValue(qint32 section, Span key, Span value) {
    if (const qint32 at = findEntry(section, bytes(key)); at >= 0) {
        entries_[size_t(at)].value = value;
        return;
    }
    const qint32 added = qint32(entries_.size());
    entries_.push_back({key, value});
    Section& s = sections_[size_t(section)];
    (s.last >= 0 ? entries_[size_t(s.last)].next : s.first) = added;
    s.last = added;
    ++s.count;
    // When the ninth key arrives, all nine keys are indexed at once. After that, each new key is
    // indexed as it is added.
    if (s.count == kKeysWithoutIndex + 1) {
        for (qint32 e = s.first; e >= 0; e = entries_[size_t(e)].next)
            keyIndex_.insert(keyHash(section, nameHash(bytes(entries_[size_t(e)].key))), e);
    } else if (s.count > kKeysWithoutIndex) {
        keyIndex_.insert(keyHash(section, nameHash(bytes(key))), added);
    }
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : sections_)
        if (!s.erased) names << string(s.name);
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const qint32 s = findSection(section); s >= 0)
        for (qint32 e = sections_[size_t(s)].first; e >= 0; e = entries_[size_t(e)].next)
            names << string(entries_[size_t(e)].key);
    return names;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const qint32 s = findSection(section);
    return s >= 0 && findEntry(s, QStringView(key)) >= 0;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    const qint32 s = findSection(section);
    if (s < 0) return std::nullopt;
    const qint32 at = findEntry(s, QStringView(key));
    if (at < 0) return std::nullopt;
    return string(entries_[size_t(at)].value);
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
    QString stored = value;
    // Line breaks become spaces, so the value stays on one line. For example, "a\r\nb" is stored
    // as "a b".
    stored.replace(QLatin1String("\r\n"), QLatin1String(" "));
    stored.replace(QLatin1Char('\r'), QLatin1Char(' '));
    stored.replace(QLatin1Char('\n'), QLatin1Char(' '));
    qint32 s = findSection(section);
    // A new section's name is kept in added_ as UTF-8. An erased name is not in the index, so it
    // starts a fresh section at the end.
    if (s < 0) s = addSection(keep(section.toUtf8()), nameHash(QStringView(section)));
    const qint32 at = findEntry(s, QStringView(key));
    // An existing key gets its new value in place and keeps its position in the file.
    if (at >= 0)
        entries_[size_t(at)].value = keep(stored.toUtf8());
    else
        setValue(s, keep(key.toUtf8()), keep(stored.toUtf8()));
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
    const qint32 index = findSection(section);
    if (index < 0) return;
    const qint32 gone = findEntry(index, QStringView(key));
    if (gone < 0) return;
    Section& s = sections_[size_t(index)];
    qint32 before = -1;
    for (qint32 e = s.first; e != gone; e = entries_[size_t(e)].next)
        before = e;
    (before >= 0 ? entries_[size_t(before)].next : s.first) = entries_[size_t(gone)].next;
    if (s.last == gone) s.last = before;
    // The count is checked before it is decremented: an indexed section drops the removed key from
    // the index.
    if (s.count > kKeysWithoutIndex) keyIndex_.remove(keyHash(index, nameHash(QStringView(key))), gone);
    // When a section falls back to eight keys, its remaining keys leave the index, since findEntry
    // now walks the list instead.
    if (--s.count == kKeysWithoutIndex)
        for (qint32 e = s.first; e >= 0; e = entries_[size_t(e)].next)
            keyIndex_.remove(keyHash(index, nameHash(bytes(entries_[size_t(e)].key))), e);
}

void IniFile::eraseSection(const QString& section) {
    const qint32 index = findSection(section);
    if (index < 0) return;
    Section& s = sections_[size_t(index)];
    if (s.count > kKeysWithoutIndex)
        for (qint32 e = s.first; e >= 0; e = entries_[size_t(e)].next)
            keyIndex_.remove(keyHash(index, nameHash(bytes(entries_[size_t(e)].key))), e);
    // Removing the name from the index makes later lookups of that name miss, and later writes
    // start a new section.
    sectionIndex_.remove(nameHash(bytes(s.name)), index);
    s.first = s.last = -1;
    s.count = 0;
    s.erased = true;
}

bool IniFile::save() {
    QString text;
    for (const Section& s : sections_) {
        if (s.erased) continue;
        text += QLatin1Char('[') + escapeName(string(s.name), NameKind::Section) + QLatin1String("]\n");
        for (qint32 e = s.first; e >= 0; e = entries_[size_t(e)].next) {
            const Entry& entry = entries_[size_t(e)];
            text += escapeName(string(entry.key), NameKind::Key) + QLatin1Char('=') +
                    encodeValue(string(entry.value)) + QLatin1Char('\n');
        }
        // A blank line follows each section.
        text += QLatin1Char('\n');
    }
    const QByteArray bytes = text.toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file as it was.
    QSaveFile file(path_);
    // A full disk fails the write of a whole file without a reason of its own ("Unknown error"),
    // and a write cut short is no failure to the file: the file would take its name part-written.
    const auto failed = [&] {
        errorString_ = file.errorString();
        diskFull_ = ranOutOfRoom(file.error(), errorString_, path_, bytes.size());
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return failed();
    if (file.write(bytes) != bytes.size()) return failed();
    if (!file.commit()) return failed();
    // A successful save clears the error text and the full-disk flag left by any earlier failure.
    errorString_.clear();
    diskFull_ = false;
    return true;
}

std::optional<int> IniFile::toInteger(const QString& text) {
    bool ok = false;
    // "3.5", "" and "abc" fail here, so the read methods return their fallback.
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
    // Any integer other than 0 counts as true: "2" gives true, and "yes" gives the fallback.
    return *v != 0;
}

QString IniFile::fromFloat(double value) {
    // This is the shortest text that reads back to the same double. For example, 0.1 is written as
    // "0.1".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace pelmo::ui
