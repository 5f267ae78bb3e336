/*
 * Writes a view's layout into an INI file and reads it back. storeLayout empties the file, writes
 * a section named after the view with the version and the column and band counts, then one section
 * per column and one per band. restoreLayout checks the file, the view's section and the version,
 * then walks every section under "<view>/" and turns each into a column or a band. A missing key
 * takes a default, but a key that is present and unreadable throws LayoutError through the helpers
 * below.
 */
#include "layout.h"
#include "platform/ui/ini_file.h"

namespace grid {

namespace {

// Written into each stored layout; restoreLayout refuses any other Version, including a file with
// none, which reads as 0.
constexpr int LayoutVersion = 1;
const QString BandPrefix = QStringLiteral("Band");

// An absent key gives the fallback, but a key whose text is not an integer throws, so a damaged
// file is reported rather than read as a default.
int readInt(const pelmo::ui::IniFile& ini, const QString& section, const QString& key, int fallback) {
    const std::optional<QString> text = ini.value(section, key);
    if (!text) return fallback;
    const std::optional<int> v = pelmo::ui::IniFile::toInteger(*text);
    if (!v) throw LayoutError(QStringLiteral("[%1] %2: \"%3\" is not a number").arg(section, key, *text));
    return *v;
}

bool readBool(const pelmo::ui::IniFile& ini, const QString& section, const QString& key, bool fallback) {
    const std::optional<QString> text = ini.value(section, key);
    if (!text) return fallback;
    const std::optional<bool> v = pelmo::ui::IniFile::toBool(*text);
    if (!v) throw LayoutError(QStringLiteral("[%1] %2: \"%3\" is not a yes or no").arg(section, key, *text));
    return *v;
}

} // namespace

void storeLayout(const QString& path, const QString& viewName, const GridLayout& layout) {
    pelmo::ui::IniFile ini(path);
    // Every section is erased, not only this view's, so afterwards the file holds this one layout.
    for (const QString& section : ini.sections())
        ini.eraseSection(section);
    ini.writeInteger(viewName, QStringLiteral("Version"), LayoutVersion);
    ini.writeInteger(viewName, QStringLiteral("ColumnCount"), int(layout.columns.size()));
    ini.writeInteger(viewName, QStringLiteral("BandCount"), int(layout.bands.size()));
    for (const ColumnLayout& c : layout.columns) {
        const QString s = viewName + u'/' + c.name;
        ini.writeInteger(s, QStringLiteral("Position"), c.position);
        ini.writeInteger(s, QStringLiteral("Width"), c.width);
        ini.writeBool(s, QStringLiteral("Visible"), c.visible);
        ini.writeInteger(s, QStringLiteral("SortIndex"), c.sortIndex);
        ini.writeBool(s, QStringLiteral("Descending"), c.descending);
        ini.writeInteger(s, QStringLiteral("GroupIndex"), c.groupIndex);
    }
    for (const BandLayout& b : layout.bands) {
        // Band sections are named by the band's design index: index 2 under view "V" gives
        // "V/Band2".
        const QString s = viewName + u'/' + BandPrefix + QString::number(b.index);
        ini.writeInteger(s, QStringLiteral("Position"), b.position);
        ini.writeBool(s, QStringLiteral("Visible"), b.visible);
    }
    // The error carries whether the disk was full, so a caller can tell that case apart.
    if (!ini.save())
        throw LayoutError(QStringLiteral("Could not write %1: %2").arg(path, ini.errorString()),
                          ini.diskFull());
}

GridLayout restoreLayout(const QString& path, const QString& viewName) {
    pelmo::ui::IniFile ini(path);
    if (!ini.isValid())
        throw LayoutError(QStringLiteral("Could not read %1: %2").arg(path, ini.errorString()));
    if (!ini.sectionExists(viewName))
        throw LayoutError(QStringLiteral("%1 holds no layout of %2").arg(path, viewName));
    const int version = readInt(ini, viewName, QStringLiteral("Version"), 0);
    if (version != LayoutVersion)
        throw LayoutError(QStringLiteral("%1: unknown layout version %2").arg(path).arg(version));

    GridLayout layout;
    const QString prefix = viewName + u'/';
    for (const QString& section : ini.sections()) {
        // Section names match ignoring case, and sections of other views are skipped.
        if (!section.startsWith(prefix, Qt::CaseInsensitive)) continue;
        const QString name = section.mid(prefix.size());
        // A section with a Width key is a column, whatever its name. Only sections without one are
        // tried as bands, and any other section under the prefix is ignored.
        if (ini.valueExists(section, QStringLiteral("Width"))) {
            ColumnLayout c;
            c.name = name;
            c.position = readInt(ini, section, QStringLiteral("Position"), 0);
            c.width = readInt(ini, section, QStringLiteral("Width"), 0);
            c.visible = readBool(ini, section, QStringLiteral("Visible"), true);
            c.sortIndex = readInt(ini, section, QStringLiteral("SortIndex"), -1);
            c.descending = readBool(ini, section, QStringLiteral("Descending"), false);
            c.groupIndex = readInt(ini, section, QStringLiteral("GroupIndex"), -1);
            layout.columns.push_back(c);
        } else if (name.startsWith(BandPrefix, Qt::CaseInsensitive)) {
            const std::optional<int> index = pelmo::ui::IniFile::toInteger(name.mid(BandPrefix.size()));
            // A name such as "BandX", whose rest is not a number, is skipped rather than thrown
            // on.
            if (!index) continue;
            BandLayout b;
            b.index = *index;
            b.position = readInt(ini, section, QStringLiteral("Position"), 0);
            b.visible = readBool(ini, section, QStringLiteral("Visible"), true);
            layout.bands.push_back(b);
        }
    }
    return layout;
}

} // namespace grid
