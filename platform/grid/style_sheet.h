#pragma once
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pelmo::ui {
class IniFile;
}

namespace grid {

// A colour as the style files hold it: 0x00BBGGRR. A value whose high byte is 0x80 names a
// system colour by its index in the low byte; as a signed number it is negative.
using ColorValue = qint32;
QColor toQColor(ColorValue value, const QPalette& palette);
QColor toQColor(ColorValue value);
ColorValue fromQColor(const QColor& color);

struct StyleFont {
    QString name;
    int size = 8; // points
    bool bold = false, italic = false, underline = false, strikeOut = false;

    QFont toQFont() const;
    static StyleFont fromQFont(const QFont& font);
    bool operator==(const StyleFont&) const = default;
};

// One style: each part set or not. The bitmap is the background picture as a bitmap file's bytes.
struct Style {
    std::optional<ColorValue> color; // background
    std::optional<ColorValue> textColor;
    std::optional<StyleFont> font;
    QByteArray bitmap; // empty: none

    bool operator==(const Style&) const = default;
};

// The kinds of grid view; each has its own list of style elements and file extension.
enum class ViewKind { Table, Banded, Card };

// The style elements of a kind, in their fixed order.
const QStringList& styleElements(ViewKind kind);
// "tab", "bnd", "crd".
QString styleFileExtension(ViewKind kind);

// The styles of one view: at most one style per element of its kind.
class StyleSheet {
public:
    explicit StyleSheet(ViewKind kind = ViewKind::Table, QString caption = {});

    ViewKind kind() const { return kind_; }
    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }

    // nullptr when the element has no style (or is not an element of this kind).
    const Style* style(const QString& element) const;
    // Ignored for names that are not elements of this kind; names match ignoring case.
    void setStyle(const QString& element, const Style& style);
    void clearStyle(const QString& element);
    bool isEmpty() const;

    // Takes every element's style of `other` (clearing those it has none for); the caption stays.
    void assignStyles(const StyleSheet& other);

    bool operator==(const StyleSheet&) const = default;

private:
    int elementIndex(const QString& element) const;
    ViewKind kind_;
    QString caption_;
    std::vector<std::optional<Style>> styles_; // by element index
};

class StyleSheetError : public std::runtime_error {
public:
    explicit StyleSheetError(const QString& message, bool diskFull = false)
        : std::runtime_error(message.toStdString()), diskFull_(diskFull) {}
    QString message() const { return QString::fromStdString(what()); }
    // The file could not be written for want of room on its disk.
    bool diskFull() const { return diskFull_; }

private:
    bool diskFull_;
};

// The ini form: one section per sheet (its caption); per styled element one key
// "background,text[,font name,size,[BIUS]]" with "default" for a colour not set, and the bitmap's
// bytes as upper-case hexadecimal in keys <element>Bitmap0, 1, ... of at most 2047 characters.
void writeStyleSheets(pelmo::ui::IniFile& ini, const std::vector<StyleSheet>& sheets);
// One sheet of `kind` per section; keys that are not elements of the kind are skipped.
// Throws StyleSheetError for a value that cannot be read.
std::vector<StyleSheet> readStyleSheets(const pelmo::ui::IniFile& ini, ViewKind kind);

// Whole files. Saving replaces the file; both throw StyleSheetError naming the file.
void saveStyleSheets(const QString& path, const std::vector<StyleSheet>& sheets);
std::vector<StyleSheet> loadStyleSheets(const QString& path, ViewKind kind);

} // namespace grid
