#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace pelmo::ui {

namespace {

std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}

// The running commands' widgets, innermost last; a widget gone or none given leaves its place empty.
std::vector<QPointer<QWidget>>& commandWidgets() {
    static std::vector<QPointer<QWidget>> widgets;
    return widgets;
}

bool within(const QWidget* widget, const QWidget* ancestor) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

// Whether `modal` keeps `window` from input: an application-modal dialog every window but its own, a
// window-modal one the windows it belongs to.
bool blocks(const QWidget* modal, const QWidget* window) {
    if (within(window, modal)) return false;
    if (modal->windowModality() == Qt::ApplicationModal) return true;
    return within(modal, window);
}

QWidget* dialogParent() {
    return Dialogs::owner();
}

QString title() {
    return QApplication::applicationDisplayName();
}

// The widest a message box's text may be. The box is never wider than its own limit, whatever its
// text asks: a text wider than that is cut off at the right, where a long message names what it is
// about. Within the limit the text wraps, and shows whole.
int messageRoom(const QMessageBox& box) {
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!screen) return -1;
    const int width = screen->availableGeometry().width();
    const int limit = width <= 1024 ? width : std::min(width - 480, 1000);
    // Beside the text: the icon, the spacing and the box's margins.
    int besides = 0;
    if (const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        besides += icon->sizeHint().width();
    if (const QLayout* layout = box.layout()) {
        const QMargins margins = layout->contentsMargins();
        const auto* grid = qobject_cast<const QGridLayout*>(layout);
        besides += margins.left() + margins.right() + 2 * std::max(0, grid ? grid->horizontalSpacing() : layout->spacing());
    }
    return std::max(100, limit - besides - 2 * box.fontMetrics().averageCharWidth());
}

QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton fallback) {
    QMessageBox box(icon, title(), Dialogs::displayText(text), buttons, dialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(fallback);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) keepLinesWhole(*label, messageRoom(box));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString bareSuffix(QString suffix) {
    while (suffix.startsWith(QLatin1Char('*')) || suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return suffix;
}

// The extensions entry `index` (1-based) of a "Description|pattern|..." filter names: "*.jpg;*.jpeg"
// names jpg and jpeg; a pattern with a wildcard in its extension ("*.*") names none.
QStringList filterExtensions(const QString& filter, int index) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    const qsizetype at = 2 * qsizetype(index - 1) + 1;
    if (index < 1 || at >= parts.size()) return {};
    static const QRegularExpression wildcard(QStringLiteral(R"([*?\[])"));
    QStringList extensions;
    for (const QString& pattern : parts[at].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (!trimmed.startsWith(QLatin1String("*."))) continue;
        const QString extension = trimmed.mid(2);
        if (!extension.isEmpty() && !extension.contains(wildcard)) extensions << extension;
    }
    return extensions;
}

struct FilesChosen {
    QStringList paths;
    int filterIndex = 1;
};

// A start folder that does not exist gives way to the nearest folder above it that does: the dialog
// would open elsewhere and offer the missing folder's name as the file name.
QString existingFolder(const QString& folder) {
    QString path = folder;
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();
        if (up == path) return {};
        path = up;
    }
    return path;
}

std::optional<FilesChosen> runFileDialog(const FileDialogOptions& options, QFileDialog::AcceptMode mode,
                                         bool many = false) {
    QFileDialog dialog(dialogParent(), options.title, existingFolder(options.folder));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                       : many                          ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    // A save dialog's extension and its question about a file already there are Dialogs::saveFile's:
    // the dialog's own add the extension only to a name that does not name a folder of the process's
    // current folder, and so asked nothing about "MealsGrid" over "MealsGrid.xls" there.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QStringList filters = Dialogs::nameFilters(options.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.value(std::clamp(options.filterIndex, 1, int(filters.size())) - 1));
    }
    const QString suffix = bareSuffix(options.defaultSuffix);
    if (mode == QFileDialog::AcceptOpen && !suffix.isEmpty()) {
        // A name typed without an extension opens the file of the chosen filter's.
        auto follow = [&dialog, suffix](const QString& nameFilter) {
            static const QRegularExpression single(QStringLiteral(R"(\(\*\.(\w+)\)$)"));
            const auto m = single.match(nameFilter);
            dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : suffix);
        };
        follow(dialog.selectedNameFilter());
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
    }
    if (!options.fileName.isEmpty()) dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const int index = int(filters.indexOf(dialog.selectedNameFilter()));
    return FilesChosen{dialog.selectedFiles(), index < 0 ? 1 : index + 1};
}

// The question before files already there are replaced: a few by name, the others counted, so that
// the box fits the screen however many pages an export writes.
QString replaceQuestion(const QStringList& names) {
    if (names.size() == 1)
        return names.front() + QStringLiteral(" already exists.\rDo you want to replace it?");
    constexpr qsizetype named = 5;
    QStringList shown = names.mid(0, names.size() > named + 1 ? named : names.size());
    const qsizetype others = names.size() - shown.size();
    const QString last = others > 0 ? QStringLiteral("%1 other files").arg(others) : shown.takeLast();
    return shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last +
           QStringLiteral(" already exist.\rDo you want to replace them?");
}

std::optional<FileChoice> firstFile(const std::optional<FilesChosen>& chosen) {
    if (!chosen) return std::nullopt;
    return FileChoice{chosen->paths.constFirst(), chosen->filterIndex};
}

} // namespace

CommandWindow::CommandWindow(QWidget* widget) {
    if (!widget) widget = QApplication::activeWindow();
    if (!widget) widget = QApplication::activeModalWidget();
    commandWidgets().emplace_back(widget);
}

CommandWindow::~CommandWindow() {
    commandWidgets().pop_back();
}

QWidget* Dialogs::owner() {
    QWidget* const modal = QApplication::activeModalWidget();
    const std::vector<QPointer<QWidget>>& widgets = commandWidgets();
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        if (!*it) continue;
        QWidget* const window = (*it)->window();
        if (!window->isVisible()) continue;
        return modal && blocks(modal, window) ? modal : window;
    }
    if (modal) return modal;
    return QApplication::activeWindow();
}

Dialogs::Dialogs() : customColors_(customColorCount, QColor(Qt::white)) {}

Dialogs::~Dialogs() = default;

Dialogs& Dialogs::instance() {
    if (!current()) current() = std::make_unique<QtDialogs>();
    return *current();
}

void Dialogs::setInstance(Dialogs* dialogs) {
    current().reset(dialogs);
}

void inform(const QString& text) {
    Dialogs::instance().information(text);
}

void Dialogs::setCustomColors(const QList<QColor>& colors) {
    for (int i = 0; i < customColorCount; ++i)
        customColors_[i] = colors.value(i, QColor(Qt::white));
}

QString Dialogs::displayText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QStringList Dialogs::nameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // Qt reads the patterns from the last brackets; a description that already shows them keeps its
        // words.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            result << description.left(description.lastIndexOf(QLatin1Char('('))).trimmed() +
                          QLatin1String(" (") + patterns + QLatin1Char(')');
        else
            result << description + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return result;
}

QString Dialogs::savedName(const QString& chosen, const FileDialogOptions& options, int filterIndex) {
    const QString fallback = bareSuffix(options.defaultSuffix);
    const QString name = QFileInfo(chosen).fileName();
    if (name.isEmpty()) return chosen;
    const QStringList extensions = filterExtensions(options.filter, filterIndex);
    if (extensions.isEmpty())
        return fallback.isEmpty() || !QFileInfo(chosen).suffix().isEmpty() ? chosen
                                                                           : chosen + u'.' + fallback;
    for (const QString& extension : extensions)
        if (name.endsWith(u'.' + extension, Qt::CaseInsensitive)) return chosen;
    return chosen + u'.' +
           (extensions.contains(fallback, Qt::CaseInsensitive) ? fallback : extensions.constFirst());
}

std::optional<FileChoice> Dialogs::saveFile(const FileDialogOptions& options) {
    FileDialogOptions asked = options;
    for (;;) {
        std::optional<FileChoice> choice = chooseSaveFile(asked);
        if (!choice) return std::nullopt;
        choice->path = savedName(choice->path, options, choice->filterIndex);
        const QFileInfo file(choice->path);
        // A folder of that name is not replaced: writing the file there fails and says so.
        QStringList there;
        if (options.overwritePrompt)
            for (const QString& written :
                 options.filesWritten ? options.filesWritten(choice->path) : QStringList{choice->path})
                if (const QFileInfo f(written); f.exists() && !f.isDir()) there << f.fileName();
        if (there.isEmpty() || yesNo(replaceQuestion(there))) return choice;
        asked.folder = file.absolutePath();
        asked.fileName = file.fileName();
        asked.filterIndex = choice->filterIndex;
    }
}

void QtDialogs::information(const QString& text) {
    ask(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::error(const QString& text) {
    ask(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtDialogs::yesNo(const QString& text) {
    return ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

bool QtDialogs::okCancel(const QString& text) {
    return ask(QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
           QMessageBox::Ok;
}

Dialogs::Answer QtDialogs::yesNoCancel(const QString& text) {
    switch (ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

std::optional<QString> QtDialogs::inputBox(const QString& title, const QString& prompt,
                                           const QString& defaultText) {
    // Our own box rather than Qt's input dialog, which fixes its width to its prompt's and lets the
    // frame cut a longer title ("New Person Name Entry Box").
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    auto* label = new QLabel(displayText(prompt), &dialog);
    label->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(defaultText, &dialog);
    label->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    fitToContents(&dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text();
}

std::optional<FileChoice> QtDialogs::openFile(const FileDialogOptions& options) {
    return firstFile(runFileDialog(options, QFileDialog::AcceptOpen));
}

std::optional<QStringList> QtDialogs::openFiles(const FileDialogOptions& options) {
    const std::optional<FilesChosen> chosen = runFileDialog(options, QFileDialog::AcceptOpen, true);
    if (!chosen) return std::nullopt;
    return chosen->paths;
}

std::optional<FileChoice> QtDialogs::chooseSaveFile(const FileDialogOptions& options) {
    return firstFile(runFileDialog(options, QFileDialog::AcceptSave));
}

std::optional<QColor> QtDialogs::color(const QColor& initial) {
    const QList<QColor> before = customColors();
    for (int i = 0; i < customColorCount && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, before[i]);
    QColorDialog dialog(initial, dialogParent());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QList<QColor> after;
    for (int i = 0; i < customColorCount; ++i)
        after << (i < QColorDialog::customCount() ? QColorDialog::customColor(i) : before[i]);
    setCustomColors(after);
    if (!accepted) return std::nullopt;
    return dialog.selectedColor();
}

std::optional<QFont> QtDialogs::font(const QFont& initial) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, dialogParent());
    return ok ? std::optional<QFont>(chosen) : std::nullopt;
}

std::optional<FontChoice> QtDialogs::fontAndColor(const QFont& initial, const QColor& color) {
    // Qt's font dialog has no colour, so it is embedded beside the colour list of the classic one.
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* fonts = new QFontDialog(initial, &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    auto* colors = new QComboBox(&dialog);
    static const std::pair<const char*, QRgb> basic[] = {
        {"Black", 0x000000},  {"Maroon", 0x800000}, {"Green", 0x008000}, {"Olive", 0x808000},
        {"Navy", 0x000080},   {"Purple", 0x800080}, {"Teal", 0x008080},  {"Gray", 0x808080},
        {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},    {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
        {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF}, {"White", 0xFFFFFF}};
    for (const auto& [name, rgb] : basic) {
        QPixmap swatch(16, 12);
        swatch.fill(QColor(rgb));
        colors->addItem(QIcon(swatch), QString::fromLatin1(name), QColor(rgb));
    }
    int index = colors->findData(color.isValid() ? color.toRgb() : QColor(Qt::black));
    if (index < 0) {
        QPixmap swatch(16, 12);
        swatch.fill(color);
        colors->addItem(QIcon(swatch), QStringLiteral("Custom"), color);
        index = colors->count() - 1;
    }
    colors->setCurrentIndex(index);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel(QStringLiteral("&Color:"), &dialog);
    colorLabel->setBuddy(colors);
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(colors);
    colorRow->addStretch();
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return FontChoice{fonts->currentFont(), colors->currentData().value<QColor>()};
}

bool QtDialogs::printerSetup(QPrinter& printer) {
    QPrintDialog dialog(&printer, dialogParent());
    // A printer given a range before its set-up was given the document's pages: the range offered
    // is those pages alone.
    if (printer.fromPage() > 0 && printer.toPage() >= printer.fromPage()) {
        dialog.setMinMax(printer.fromPage(), printer.toPage());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    }
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::pageSetup(QPrinter& printer) {
    QPageSetupDialog dialog(&printer, dialogParent());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace pelmo::ui
