/*
 * Shared pieces of every data-file dialog: pickers rooted in a kind's program subfolder, checked
 * writes that throw db::Error, the saved, loaded and unwritable-text messages, a load run as one
 * transaction, and the two-tab dialog. A subclass calls the protected builders after the base
 * constructor has made both pages, and supplies exportFile and importFile, which the Save and Load
 * buttons reach through guarded slots.
 */
#include "common/data_file_dialog.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
#include "platform/ui/checked_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pelmo::common {

namespace {

using ui::Dialogs;

// Options common to all three pickers: the title, the kind's folder resolved under the program
// folder, a filter, and the suffix given to a typed name without an extension.
ui::FileDialogOptions fileOptions(const DataFileKind& kind, const QString& title, const QString& filter) {
    ui::FileDialogOptions options;
    options.title = title;
    options.folder = ui::ProgramFolder::filePath(kind.folder);
    options.filter = filter;
    options.defaultSuffix = kind.suffix;
    return options;
}

} // namespace

std::optional<QString> askSaveFile(const DataFileKind& kind, const QString& title, const QString& fileName) {
    // When the subfolder cannot be made, no dialog is shown and the caller gets nothing, the same
    // as a cancel.
    if (!grid::ensureProgramSubfolder(kind.folder)) return std::nullopt;
    ui::FileDialogOptions options = fileOptions(kind, title, kind.saveFilter);
    options.fileName = fileName;
    options.overwritePrompt = true;
    const auto choice = Dialogs::instance().saveFile(options);
    if (!choice) return std::nullopt;
    return choice->path;
}

std::optional<QString> askOpenFile(const DataFileKind& kind, const QString& title) {
    const auto choice = Dialogs::instance().openFile(fileOptions(kind, title, kind.openFilter));
    if (!choice) return std::nullopt;
    return choice->path;
}

std::optional<QStringList> askOpenFiles(const DataFileKind& kind, const QString& title) {
    return Dialogs::instance().openFiles(fileOptions(kind, title, kind.openFilter));
}

void writeDataFile(const QString& path, const QByteArray& bytes) {
    const QString why = ui::writeChecked(path, bytes);
    // writeChecked reports failure as a non-empty reason, which becomes the db::Error's message;
    // an empty reason means the write succeeded.
    if (!why.isEmpty()) throw db::Error(why);
}

void sayUnwritableText(const memdata::UnwritableText& text, const QString& path) {
    // Nothing is said when every character fit. The message breaks lines with \r and lists the
    // affected columns separated by commas.
    if (text.isEmpty()) return;
    Dialogs::instance().information(QStringLiteral("The file\r") + QDir::toNativeSeparators(path) +
                                    QStringLiteral("\rcannot hold some characters of ") +
                                    text.columns().join(QStringLiteral(", ")) +
                                    QStringLiteral(": each of them is written as \"?\"."));
}

void writeDataFile(const QString& path, const QByteArray& bytes, const memdata::UnwritableText& text) {
    // The warning comes before the write, so it is shown even when the write then throws.
    sayUnwritableText(text, path);
    writeDataFile(path, bytes);
}

void saySaved(const QString& what, const QString& path) {
    Dialogs::instance().information(what + QStringLiteral(" has been saved to ") + path);
}

void sayLoaded(const QString& path) {
    Dialogs::instance().information(QStringLiteral("Loading the file ") + path + QStringLiteral(" is now complete"));
}

// The transaction exists before `load` runs. If `load` or commit throws, the try block is left
// without a commit. A LoadStop becomes Stopped with its message. A db::Error becomes Failed, with
// inUse set only for a Locked error. Any other exception propagates.
LoadResult loadAsOneTransaction(db::Connection& connection, const std::function<void()>& load) {
    try {
        db::Transaction transaction(connection);
        load();
        transaction.commit();
    } catch (const LoadStop& stop) {
        return {LoadResult::Outcome::Stopped, stop.message};
    } catch (const db::Error& e) {
        return {LoadResult::Outcome::Failed, e.message(), e.kind() == db::Error::Kind::Locked};
    }
    return {};
}

QString nothingImported(const db::Connection& connection) {
    // While the connection still has an unfinished commit, nothing has been taken back yet, so the
    // "Nothing was imported" line is left out.
    return connection.hasUnfinishedCommit() ? QString() : QStringLiteral("\rNothing was imported.");
}

// ---- The dialog ----

struct DataFileDialog::Widgets {
    QTabWidget* pages;
    QWidget* exportPage;
    QWidget* importPage;
    QVBoxLayout* exportLayout;
    QLabel* exportText;
    // Each addToExportPage item goes at index 1 + added. That places it after the heading at index
    // 0 and after earlier additions, in the order they were added.
    int added = 0; // widgets and layouts added above the export page's explanation
    QPushButton* saveButton;
    QPushButton* exportHelpButton;
    QPushButton* exportCloseButton;
    QPushButton* loadButton;
    QPushButton* importHelpButton;
    QPushButton* importCloseButton;
    ui::WindowState* placement;
    // The export choices, when the dialog has them.
    QRadioButton* choices[3] = {nullptr, nullptr, nullptr};
    // The choice widgets stay null unless addExportChoices ran, which is why exportChoice tests
    // the buttons for null.
    QLabel* chosenLabel = nullptr;
    QLabel* currentLabel = nullptr;
    QListWidget* selectedList = nullptr;
};

namespace {

QLabel* named(QLabel* label, const QString& name) {
    if (!name.isEmpty()) label->setObjectName(name);
    return label;
}

} // namespace

DataFileDialog::DataFileDialog(QWidget* parent, const Design& design)
    : QDialog(parent), w_(std::make_unique<Widgets>()), helpTopic_(design.helpTopic) {
    using ui::newButton;
    setObjectName(design.objectName);
    setWindowTitle(design.caption);
    Widgets& w = *w_;

    w.pages = new QTabWidget(this);
    w.pages->setObjectName(QStringLiteral("cxPageControl1"));

    const Page& out = design.exportPage;
    w.exportPage = new QWidget(w.pages);
    w.exportPage->setObjectName(QStringLiteral("cxTabSheet1"));
    w.saveButton = newButton(w.exportPage, QStringLiteral("cxButton1"), QStringLiteral("&Save"), out.hint);
    w.exportHelpButton = newButton(w.exportPage, QStringLiteral("cxButton2"), QStringLiteral("&Help"));
    w.exportCloseButton = newButton(w.exportPage, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    w.exportLayout = new QVBoxLayout(w.exportPage);
    // The heading must be the layout's item 0, which the index arithmetic in addToExportPage
    // relies on.
    w.exportLayout->addWidget(named(ui::heading(out.heading, w.exportPage), out.headingName));
    w.exportText = named(ui::wrappedText(out.text, w.exportPage), out.textName);
    w.exportLayout->addWidget(w.exportText);
    w.exportLayout->addStretch();
    w.exportLayout->addLayout(ui::buttonRow({w.saveButton, w.exportHelpButton, w.exportCloseButton}));
    w.pages->addTab(w.exportPage, out.tab);

    const Page& in = design.importPage;
    w.importPage = new QWidget(w.pages);
    w.importPage->setObjectName(QStringLiteral("cxTabSheet2"));
    w.loadButton = newButton(w.importPage, QStringLiteral("cxButton4"), QStringLiteral("&Load"), in.hint);
    w.importHelpButton = newButton(w.importPage, QStringLiteral("cxButton5"), QStringLiteral("&Help"));
    w.importCloseButton = newButton(w.importPage, QStringLiteral("cxButton6"), QStringLiteral("&Close"));
    auto* importLayout = new QVBoxLayout(w.importPage);
    importLayout->addWidget(named(ui::heading(in.heading, w.importPage), in.headingName));
    importLayout->addWidget(named(ui::wrappedText(in.text, w.importPage), in.textName));
    importLayout->addStretch();
    importLayout->addLayout(ui::buttonRow({w.loadButton, w.importHelpButton, w.importCloseButton}));
    w.pages->addTab(w.importPage, in.tab);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(w.pages);
    resize(design.size);

    using ui::guarded;
    connect(w.saveButton, &QPushButton::clicked, this, guarded(this, &DataFileDialog::exportFile));
    connect(w.exportHelpButton, &QPushButton::clicked, this, guarded(this, &DataFileDialog::showHelp));
    connect(w.exportCloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(w.loadButton, &QPushButton::clicked, this, guarded(this, &DataFileDialog::importFile));
    connect(w.importHelpButton, &QPushButton::clicked, this, guarded(this, &DataFileDialog::showHelp));
    connect(w.importCloseButton, &QPushButton::clicked, this, &QDialog::close);

    // The placement object is made last, after the widgets and the initial size, and is given the
    // design's ini file under the program folder.
    w.placement = new ui::WindowState(this);
    w.placement->setIniFile(ui::ProgramFolder::filePath(design.iniFile));
    w.placement->setActive(true);
}

DataFileDialog::~DataFileDialog() = default;

QWidget* DataFileDialog::exportPage() const {
    return w_->exportPage;
}

void DataFileDialog::addToExportPage(QWidget* widget, int stretch) {
    // Post-increment: the first addition lands at index 1, just after the heading, the second at
    // 2, and so on. A layout counts the same as a widget.
    w_->exportLayout->insertWidget(1 + w_->added++, widget, stretch);
}

void DataFileDialog::addToExportPage(QLayout* layout) {
    w_->exportLayout->insertLayout(1 + w_->added++, layout);
}

void DataFileDialog::addBelowExportText(QWidget* widget) {
    // The explanation's index is looked up on each call, so it stays correct after addToExportPage
    // has shifted it down. A second call puts its widget directly below the explanation, above the
    // one added before.
    w_->exportLayout->insertWidget(w_->exportLayout->indexOf(w_->exportText) + 1, widget);
}

void DataFileDialog::offerExportPage(bool offered) {
    Widgets& w = *w_;
    w.pages->setTabVisible(w.pages->indexOf(w.exportPage), offered);
    // With the export tab hidden, the import page is made current so the dialog never opens on an
    // invisible tab.
    w.pages->setCurrentWidget(offered ? w.exportPage : w.importPage);
}

void DataFileDialog::showHelp() {
    ui::HelpRouter::showTopic(helpTopic_);
}

void DataFileDialog::addExportChoices(const ExportChoiceTexts& texts) {
    Widgets& w = *w_;
    QWidget* page = exportPage();
    auto* group = new QGroupBox(QStringLiteral("Choices"), page);
    group->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* choices = new QVBoxLayout(group);
    // Caption, object-name suffix i+1 and on-click text said[i] line up by index: 0 current, 1
    // selected, 2 all. This is the same order exportChoice reads.
    const QString captions[] = {texts.current, texts.selected, texts.all};
    for (int i = 0; i < 3; ++i) {
        w.choices[i] = new QRadioButton(captions[i], group);
        w.choices[i]->setObjectName(QStringLiteral("cxRadioButton%1").arg(i + 1));
        choices->addWidget(w.choices[i]);
    }
    w.chosenLabel = new QLabel(page);
    w.chosenLabel->setObjectName(QStringLiteral("Label5"));
    w.currentLabel = new QLabel(page);
    w.currentLabel->setObjectName(QStringLiteral("Label6"));
    w.currentLabel->setWordWrap(true);
    QFont bold = w.currentLabel->font();
    bold.setBold(true);
    w.currentLabel->setFont(bold);
    w.selectedList = new QListWidget(page);
    w.selectedList->setObjectName(QStringLiteral("ListBox1"));
    w.selectedList->hide();
    addToExportPage(group);
    addToExportPage(w.chosenLabel);
    addToExportPage(w.currentLabel);
    addToExportPage(w.selectedList, 1);

    // What each choice shows: the current item, the list of selected ones, or neither.
    const QString said[] = {QStringLiteral("You have selected:"), texts.selectedList, texts.allChosen};
    for (int i = 0; i < 3; ++i)
        connect(w.choices[i], &QRadioButton::clicked, this, ui::guarded([&w, i, text = said[i]] {
                    w.selectedList->setVisible(i == 1);
                    w.currentLabel->setVisible(i == 0);
                    w.chosenLabel->setText(text);
                }));
}

void DataFileDialog::showExportChoices(const QString& current, const QStringList& selected) {
    Widgets& w = *w_;
    w.currentLabel->setText(current);
    // Needs addExportChoices first, since w.choices would otherwise be null. An empty selection
    // picks choice 0, any other picks choice 1. click() also runs the visibility handler, so the
    // matching label or list appears.
    QRadioButton* chosen = w.choices[selected.isEmpty() ? 0 : 1];
    chosen->click();
    // Items are appended, not replaced, so a second call adds to the list.
    w.selectedList->addItems(selected);
}

ExportChoice DataFileDialog::exportChoice() const {
    // With no choice buttons, or with the first one checked, the result is Current.
    if (w_->choices[1] && w_->choices[1]->isChecked()) return ExportChoice::Selected;
    if (w_->choices[2] && w_->choices[2]->isChecked()) return ExportChoice::All;
    return ExportChoice::Current;
}

} // namespace pelmo::common
