#include "common/data_file_dialog.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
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
    memdata::writeWholeFile(path, bytes);
}

void sayUnwritableText(const memdata::UnwritableText& text, const QString& path) {
    if (text.isEmpty()) return;
    Dialogs::instance().information(QStringLiteral("The file\r") + QDir::toNativeSeparators(path) +
                                    QStringLiteral("\rcannot hold some characters of ") +
                                    text.columns().join(QStringLiteral(", ")) +
                                    QStringLiteral(": each of them is written as \"?\"."));
}

void writeDataFile(const QString& path, const QByteArray& bytes, const memdata::UnwritableText& text) {
    sayUnwritableText(text, path);
    writeDataFile(path, bytes);
}

void saySaved(const QString& what, const QString& path) {
    Dialogs::instance().information(what + QStringLiteral(" has been saved to ") + path);
}

void sayLoaded(const QString& path) {
    Dialogs::instance().information(QStringLiteral("Loading the file ") + path + QStringLiteral(" is now complete"));
}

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
    return connection.hasUnfinishedCommit() ? QString() : QStringLiteral("\rNothing was imported.");
}

// ---- The dialog ----

struct DataFileDialog::Widgets {
    QTabWidget* cxPageControl1;
    QWidget* cxTabSheet1;
    QWidget* cxTabSheet2;
    QVBoxLayout* exportLayout;
    QLabel* exportText;
    int added = 0; // widgets and layouts added above the export page's explanation
    QPushButton* cxButton1;
    QPushButton* cxButton2;
    QPushButton* cxButton3;
    QPushButton* cxButton4;
    QPushButton* cxButton5;
    QPushButton* cxButton6;
    ui::WindowState* FormStorage1;
    // The export choices, when the dialog has them.
    QRadioButton* choices[3] = {nullptr, nullptr, nullptr};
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

    w.cxPageControl1 = new QTabWidget(this);
    w.cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    const Page& out = design.exportPage;
    w.cxTabSheet1 = new QWidget(w.cxPageControl1);
    w.cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    w.cxButton1 = newButton(w.cxTabSheet1, QStringLiteral("cxButton1"), QStringLiteral("&Save"), out.hint);
    w.cxButton2 = newButton(w.cxTabSheet1, QStringLiteral("cxButton2"), QStringLiteral("&Help"));
    w.cxButton3 = newButton(w.cxTabSheet1, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    w.exportLayout = new QVBoxLayout(w.cxTabSheet1);
    w.exportLayout->addWidget(named(ui::heading(out.heading, w.cxTabSheet1), out.headingName));
    w.exportText = named(ui::wrappedText(out.text, w.cxTabSheet1), out.textName);
    w.exportLayout->addWidget(w.exportText);
    w.exportLayout->addStretch();
    w.exportLayout->addLayout(ui::buttonRow({w.cxButton1, w.cxButton2, w.cxButton3}));
    w.cxPageControl1->addTab(w.cxTabSheet1, out.tab);

    const Page& in = design.importPage;
    w.cxTabSheet2 = new QWidget(w.cxPageControl1);
    w.cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    w.cxButton4 = newButton(w.cxTabSheet2, QStringLiteral("cxButton4"), QStringLiteral("&Load"), in.hint);
    w.cxButton5 = newButton(w.cxTabSheet2, QStringLiteral("cxButton5"), QStringLiteral("&Help"));
    w.cxButton6 = newButton(w.cxTabSheet2, QStringLiteral("cxButton6"), QStringLiteral("&Close"));
    auto* importLayout = new QVBoxLayout(w.cxTabSheet2);
    importLayout->addWidget(named(ui::heading(in.heading, w.cxTabSheet2), in.headingName));
    importLayout->addWidget(named(ui::wrappedText(in.text, w.cxTabSheet2), in.textName));
    importLayout->addStretch();
    importLayout->addLayout(ui::buttonRow({w.cxButton4, w.cxButton5, w.cxButton6}));
    w.cxPageControl1->addTab(w.cxTabSheet2, in.tab);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(w.cxPageControl1);
    resize(design.size);

    using ui::guarded;
    connect(w.cxButton1, &QPushButton::clicked, this, guarded(this, &DataFileDialog::exportFile));
    connect(w.cxButton2, &QPushButton::clicked, this, guarded(this, &DataFileDialog::showHelp));
    connect(w.cxButton3, &QPushButton::clicked, this, &QDialog::close);
    connect(w.cxButton4, &QPushButton::clicked, this, guarded(this, &DataFileDialog::importFile));
    connect(w.cxButton5, &QPushButton::clicked, this, guarded(this, &DataFileDialog::showHelp));
    connect(w.cxButton6, &QPushButton::clicked, this, &QDialog::close);

    w.FormStorage1 = new ui::WindowState(this);
    w.FormStorage1->setIniFile(ui::ProgramFolder::filePath(design.iniFile));
    w.FormStorage1->setActive(true);
}

DataFileDialog::~DataFileDialog() = default;

QWidget* DataFileDialog::exportPage() const {
    return w_->cxTabSheet1;
}

void DataFileDialog::addToExportPage(QWidget* widget, int stretch) {
    w_->exportLayout->insertWidget(1 + w_->added++, widget, stretch);
}

void DataFileDialog::addToExportPage(QLayout* layout) {
    w_->exportLayout->insertLayout(1 + w_->added++, layout);
}

void DataFileDialog::addBelowExportText(QWidget* widget) {
    w_->exportLayout->insertWidget(w_->exportLayout->indexOf(w_->exportText) + 1, widget);
}

void DataFileDialog::offerExportPage(bool offered) {
    Widgets& w = *w_;
    w.cxPageControl1->setTabVisible(w.cxPageControl1->indexOf(w.cxTabSheet1), offered);
    w.cxPageControl1->setCurrentWidget(offered ? w.cxTabSheet1 : w.cxTabSheet2);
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
    QRadioButton* chosen = w.choices[selected.isEmpty() ? 0 : 1];
    chosen->click();
    w.selectedList->addItems(selected);
}

ExportChoice DataFileDialog::exportChoice() const {
    if (w_->choices[1] && w_->choices[1]->isChecked()) return ExportChoice::Selected;
    if (w_->choices[2] && w_->choices[2]->isChecked()) return ExportChoice::All;
    return ExportChoice::Current;
}

} // namespace pelmo::common
