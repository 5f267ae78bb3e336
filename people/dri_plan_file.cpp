#include "people/dri_plan_file.h"

#include "platform/ui/filename.h"
#include "datamodule/files/chest_file.h"
#include "datamodule/datamodule.h"
#include "people/dri_planner.h"
#include "platform/db/error.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace pelmo::people {

namespace {

using ui::Dialogs;
using files::DriPlanFileMagic;

const QString NotAPlanFile = QStringLiteral("This is not a valid DRI Plan file. Cannot load this file.");

void say(const QString& text) {
    Dialogs::instance().error(text);
}

// A message and the file it is about.
QString about(const QString& message, const QString& fileName) {
    return message + QStringLiteral("\r") + QDir::toNativeSeparators(fileName);
}

void cancelQuietly(db::DataSet& ds) {
    if (!ds.editing()) return;
    try {
        ds.cancel();
    } catch (const std::exception&) {
    }
}

bool isKey(const QString& column) {
    return column.compare(col::Key, Qt::CaseInsensitive) == 0 ||
           column.compare(col::MasterKey, Qt::CaseInsensitive) == 0;
}

// Whether an image filled a column of ours other than the keys, which every table has.
bool fillsOwnColumn(const memdata::ImageLoadResult& image) {
    for (const QString& column : image.filledFields)
        if (!isKey(column)) return true;
    return false;
}

// The current row's non-null values by column name.
std::vector<std::pair<QString, QVariant>> rowValues(db::DataSet& table) {
    std::vector<std::pair<QString, QVariant>> values;
    for (int i = 0; i < table.fieldCount(); ++i) {
        const db::Field& field = table.field(i);
        if (!field.isNull()) values.emplace_back(field.name(), field.value());
    }
    return values;
}

// Sets the pending row's columns from `values`, the keys excepted: the table numbers them.
void fillRow(db::DataSet& table, const std::vector<std::pair<QString, QVariant>>& values) {
    for (const auto& [name, value] : values) {
        if (isKey(name)) continue;
        if (db::Field* field = table.findField(name)) field->setValue(value);
    }
}

} // namespace

QString planFileDescription(const db::DataSet& plan) {
    auto text = [&plan](QLatin1String column) { return plan.fieldByName(column).asString(); };
    return ui::ConvertToFilename(text(col::Country) + QStringLiteral(" ") + text(col::Plan_Name) +
                                  QStringLiteral(" ") + text(col::Gender) + QStringLiteral(" ") +
                                  text(col::Category) + QStringLiteral(" ") + text(col::Medical_Condition) +
                                  QStringLiteral(" ") + text(col::From_Age) + QStringLiteral(" to ") +
                                  text(col::To_Age));
}

bool DumpDRI(TDataModule2& dm, memdata::MemTable& dxMemFile, const QString& fileName) {
    db::DataSet& plan = dm.DRI_Plan;
    db::DataSet& rows = dm.DRI_Plan_Detail;
    struct Emptied {
        memdata::MemTable& table;
        ~Emptied() { table.close(); }
    } emptied{dxMemFile};

    QByteArray master;
    try {
        dxMemFile.close();
        dxMemFile.copyStructure(plan);
        dxMemFile.open();
        try {
            // The plan's row with its own key, copied as the other writers copy rows: a key written
            // into the memory table's row before its post would be replaced by the table's number.
            db::Table& plans = dm.DRI_Plan;
            const db::BookmarkGuard back(plans);
            const db::ControlsGuard still(plans);
            memdata::copyRowsInRange(dxMemFile, plans, {plans.value(col::Key)});
        } catch (const std::exception&) {
            cancelQuietly(dxMemFile);
            say(QStringLiteral("Could not post to dxmemfile."));
        }
        master = dxMemFile.saveImage();
    } catch (const std::exception&) {
        say(QStringLiteral("Could not save the master DRI PLan header to master Stream"));
        return false;
    }

    QByteArray detail;
    try {
        dxMemFile.close();
        dxMemFile.copyStructure(rows);
        dxMemFile.open();
        {
            const db::BookmarkGuard back(rows);
            const db::ControlsGuard still(rows);
            dxMemFile.copyRows(rows);
        }
        dxMemFile.first();
        detail = dxMemFile.saveImage();
    } catch (const std::exception&) {
        say(QStringLiteral("Could not save the DRI Plan detail records to detail Stream"));
        return false;
    }

    try {
        files::writeChestFile(fileName, DriPlanFileMagic, planFileDescription(plan), master, detail);
    } catch (const db::Error& e) {
        say(about(QStringLiteral("There was an error trying to create or write to the file"), fileName) +
            QStringLiteral("\r") + e.message());
        return false;
    }
    return true;
}

bool LoadDRI(TDataModule2& dm, memdata::MemTable& dxMemFile, const QString& fileName) {
    db::DataSet& plan = dm.DRI_Plan;
    db::DataSet& rows = dm.DRI_Plan_Detail;
    struct Emptied {
        memdata::MemTable& table;
        ~Emptied() { table.close(); }
    } emptied{dxMemFile};

    files::ChestFile file;
    try {
        file = files::readChestFile(fileName, DriPlanFileMagic);
    } catch (const db::Error& e) {
        say(about(e.message(), fileName));
        return false;
    }
    if (file.status == files::ChestFile::Status::WrongMagic) {
        say(about(NotAPlanFile, fileName));
        return false;
    }
    if (file.status == files::ChestFile::Status::Damaged) {
        say(files::damagedChestFileMessage(fileName));
        return false;
    }

    // Both images are read and checked before anything is added.
    std::vector<std::pair<QString, QVariant>> planValues;
    try {
        dxMemFile.close();
        dxMemFile.copyStructure(plan);
        const memdata::ImageLoadResult image = dxMemFile.loadImage(file.master);
        if (!image.complete) {
            say(files::damagedChestFileMessage(fileName));
            return false;
        }
        if (image.rows == 0 || !fillsOwnColumn(image)) {
            say(about(NotAPlanFile, fileName));
            return false;
        }
        dxMemFile.first();
        planValues = rowValues(dxMemFile);

        dxMemFile.close();
        dxMemFile.copyStructure(rows);
        const memdata::ImageLoadResult details = dxMemFile.loadImage(file.detail);
        if (!details.complete) {
            say(files::damagedChestFileMessage(fileName));
            return false;
        }
        if (details.rows > 0 && !fillsOwnColumn(details)) {
            say(about(NotAPlanFile, fileName));
            return false;
        }
    } catch (const db::Error& e) {
        say(about(NotAPlanFile, fileName) + QStringLiteral("\r") + e.message());
        return false;
    }

    // The plan and its rows go in together or not at all. What went wrong is said once the
    // transaction has taken everything back.
    QString failure;
    try {
        db::Transaction load(dm.AdsConnection1);
        try {
            plan.append();
            fillRow(plan, planValues);
            plan.post();
        } catch (const std::exception&) {
            cancelQuietly(plan);
            failure = about(QStringLiteral("Could not post the DRI MASTER record to the database."), fileName);
        }
        const QVariant key = failure.isEmpty() ? plan.value(col::Key) : QVariant();
        for (dxMemFile.first(); failure.isEmpty() && !dxMemFile.eof(); dxMemFile.next()) {
            try {
                rows.insert();
                fillRow(rows, rowValues(dxMemFile));
                rows.setValue(col::MasterKey, key);
                rows.post();
            } catch (const std::exception&) {
                cancelQuietly(rows);
                failure = about(QStringLiteral("There was an error trying to post to the dri detail"), fileName);
            }
        }
        if (failure.isEmpty()) load.commit();
    } catch (const db::Error& e) {
        failure = about(QStringLiteral("ERROR: Could not load the master dri plan record."), fileName) +
                  QStringLiteral("\r") + e.message();
    }
    if (failure.isEmpty()) return true;
    if (!dm.AdsConnection1.hasUnfinishedCommit()) failure += QStringLiteral("\rNothing was imported.");
    say(failure);
    return false;
}

int savePlanFiles(TDataModule2& dm, memdata::MemTable& dxMemFile, PlanChoice choice, const QString& path,
                  const QVariantList& selectedKeys) {
    db::DataSet& plan = dm.DRI_Plan;
    if (choice == PlanChoice::Current) return plan.isEmpty() ? 0 : int(DumpDRI(dm, dxMemFile, path));

    const QDir folder = QFileInfo(path).absoluteDir();
    QSet<QString> used;
    auto writeCurrent = [&]() {
        const QString title = planFileDescription(plan).left(files::TChestFileHead::TitleLength);
        QString name = title;
        for (int n = 2; used.contains(name.toCaseFolded()); ++n)
            name = title + QStringLiteral(" ") + QString::number(n);
        used.insert(name.toCaseFolded());
        return DumpDRI(dm, dxMemFile, folder.filePath(name + QStringLiteral(".dri")));
    };
    int written = 0;
    if (choice == PlanChoice::Selected) {
        for (const QVariant& key : selectedKeys) {
            if (!plan.locate(col::Key, key)) {
                say(QStringLiteral("ERROR: Could not locate that dri plan. NOT dumped to file."));
                continue;
            }
            written += int(writeCurrent());
        }
        return written;
    }
    // Every plan in key order: the keys are gathered first, as writing may move the table.
    QList<qint64> keys;
    {
        const db::BookmarkGuard back(plan);
        for (plan.first(); !plan.eof(); plan.next())
            keys << plan.value(col::Key).toLongLong();
    }
    std::sort(keys.begin(), keys.end());
    for (qint64 key : keys)
        if (plan.locate(col::Key, key)) written += int(writeCurrent());
    return written;
}

int loadPlanFiles(TDataModule2& dm, memdata::MemTable& dxMemFile, const QStringList& paths) {
    int loaded = 0;
    for (const QString& path : paths)
        loaded += int(LoadDRI(dm, dxMemFile, path));
    return loaded;
}

} // namespace pelmo::people

// ---- The dialog ----

using pelmo::ui::Dialogs;

namespace {

const QString PlansFolder = QStringLiteral("DRI_Plans");

// Both planner grids stay still while plans are walked, written or added.
struct PlannerStill {
    grid::UpdateGuard plans;
    grid::UpdateGuard rows;
    explicit PlannerStill(TForm11& planner) : plans(*planner.DRIPlanView), rows(*planner.DRIPlanDetailView) {}
};

} // namespace

TFormDRIPlanIO::TFormDRIPlanIO(TDataModule2& dm, TForm11& planner, QWidget* parent)
    : QDialog(parent), dxMemFile(std::make_unique<memdata::MemTable>("dxMemFile")), dm_(dm), planner_(planner) {
    using pelmo::ui::buttonRow;
    using pelmo::ui::heading;
    using pelmo::ui::wrappedText;
    using pelmo::ui::newButton;
    setObjectName(QStringLiteral("FormDRIPlanIO"));
    setWindowTitle(QStringLiteral("Import/Export DRI Plans"));

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    cxTabSheet1 = new QWidget(cxPageControl1);
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    cxGroupBox1 = new QGroupBox(QStringLiteral("Choices"), cxTabSheet1);
    cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    cxRadioButton1 = new QRadioButton(QStringLiteral("Current DRI Plan"), cxGroupBox1);
    cxRadioButton1->setObjectName(QStringLiteral("cxRadioButton1"));
    cxRadioButton2 = new QRadioButton(QStringLiteral("Selected DRI Plans"), cxGroupBox1);
    cxRadioButton2->setObjectName(QStringLiteral("cxRadioButton2"));
    cxRadioButton3 = new QRadioButton(QStringLiteral("All DRI Plans"), cxGroupBox1);
    cxRadioButton3->setObjectName(QStringLiteral("cxRadioButton3"));
    auto* choices = new QVBoxLayout(cxGroupBox1);
    for (QRadioButton* b : {cxRadioButton1, cxRadioButton2, cxRadioButton3})
        choices->addWidget(b);
    Label5 = new QLabel(QStringLiteral("Selected Plans(s)"), cxTabSheet1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(cxTabSheet1);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setWordWrap(true);
    QFont bold = Label6->font();
    bold.setBold(true);
    Label6->setFont(bold);
    ListBox1 = new QListWidget(cxTabSheet1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->hide();
    cxButton1 = newButton(cxTabSheet1, QStringLiteral("cxButton1"), QStringLiteral("&Save"));
    cxButton2 = newButton(cxTabSheet1, QStringLiteral("cxButton2"), QStringLiteral("&Help"));
    cxButton3 = newButton(cxTabSheet1, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    auto* exportLayout = new QVBoxLayout(cxTabSheet1);
    exportLayout->addWidget(heading(QStringLiteral("Save DRI Plans To Files"), cxTabSheet1));
    exportLayout->addWidget(cxGroupBox1);
    exportLayout->addWidget(Label5);
    exportLayout->addWidget(Label6);
    exportLayout->addWidget(ListBox1, 1);
    exportLayout->addWidget(wrappedText(
        QStringLiteral("\"Save\" writes each chosen plan with its nutrients to a DRI plan file (*.dri), by "
                       "default in the DRI_Plans folder. To save several plans, turn on \"Multi Select Mode\" "
                       "in the plan grid's menu and select them first. Selected and all plans are written "
                       "under their own names into the folder you pick."),
        cxTabSheet1));
    exportLayout->addStretch();
    exportLayout->addLayout(buttonRow({cxButton1, cxButton2, cxButton3}));
    cxPageControl1->addTab(cxTabSheet1, QStringLiteral("&Export DRI Plan To File"));

    cxTabSheet2 = new QWidget(cxPageControl1);
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    cxButton4 = newButton(cxTabSheet2, QStringLiteral("cxButton4"), QStringLiteral("&Load"));
    cxButton5 = newButton(cxTabSheet2, QStringLiteral("cxButton5"), QStringLiteral("&Help"));
    cxButton6 = newButton(cxTabSheet2, QStringLiteral("cxButton6"), QStringLiteral("&Close"));
    auto* importLayout = new QVBoxLayout(cxTabSheet2);
    importLayout->addWidget(heading(QStringLiteral("Load DRI Plans from files"), cxTabSheet2));
    importLayout->addWidget(wrappedText(
        QStringLiteral("\"Load\" adds the plan of each DRI plan file (*.dri) you pick as a new plan with its "
                       "nutrients. Several files may be picked at once."),
        cxTabSheet2));
    importLayout->addStretch();
    importLayout->addLayout(buttonRow({cxButton4, cxButton5, cxButton6}));
    cxPageControl1->addTab(cxTabSheet2, QStringLiteral("&Import DRI Plan From File"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControl1);
    resize(560, 440);

    using pelmo::ui::guarded;
    connect(cxRadioButton1, &QRadioButton::clicked, this, guarded(this, &TFormDRIPlanIO::cxRadioButton1Click));
    connect(cxRadioButton2, &QRadioButton::clicked, this, guarded(this, &TFormDRIPlanIO::cxRadioButton2Click));
    connect(cxRadioButton3, &QRadioButton::clicked, this, guarded(this, &TFormDRIPlanIO::cxRadioButton3Click));
    connect(cxButton1, &QPushButton::clicked, this, guarded(this, &TFormDRIPlanIO::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, guarded(this, &TFormDRIPlanIO::cxButton2Click));
    connect(cxButton3, &QPushButton::clicked, this, &QDialog::close);
    connect(cxButton4, &QPushButton::clicked, this, guarded(this, &TFormDRIPlanIO::cxButton4Click));
    connect(cxButton5, &QPushButton::clicked, this, guarded(this, &TFormDRIPlanIO::cxButton2Click));
    connect(cxButton6, &QPushButton::clicked, this, &QDialog::close);

    FormStorage1 = new pelmo::ui::WindowState(this);
    FormCreate();
}

TFormDRIPlanIO::~TFormDRIPlanIO() = default;

void TFormDRIPlanIO::FormCreate() {
    FormStorage1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146DRIPlanIO.ini")));
    FormStorage1->setActive(true);
    db::DataSet& plan = dm_.DRI_Plan;
    Label6->setText(plan.isEmpty() ? QString() : pelmo::people::planFileDescription(plan));
    cxRadioButton1->setChecked(true);
    cxRadioButton1Click();
    const QVariantList keys = planner_.selectedPlanKeys();
    if (keys.isEmpty()) return;
    cxRadioButton2->setChecked(true);
    cxRadioButton2Click();
    const PlannerStill still(planner_);
    for (const QVariant& key : keys)
        if (plan.locate(pelmo::col::Key, key)) ListBox1->addItem(pelmo::people::planFileDescription(plan));
}

void TFormDRIPlanIO::cxRadioButton1Click() {
    ListBox1->hide();
    Label6->show();
    Label5->setText(QStringLiteral("You have selected:"));
}

void TFormDRIPlanIO::cxRadioButton2Click() {
    ListBox1->show();
    Label6->hide();
    Label5->setText(QStringLiteral("You have selected these Plans:"));
}

void TFormDRIPlanIO::cxRadioButton3Click() {
    ListBox1->hide();
    Label6->hide();
    Label5->setText(QStringLiteral("You have selected All Plans"));
}

pelmo::people::PlanChoice TFormDRIPlanIO::choice() const {
    using pelmo::people::PlanChoice;
    if (cxRadioButton2->isChecked()) return PlanChoice::Selected;
    if (cxRadioButton3->isChecked()) return PlanChoice::All;
    return PlanChoice::Current;
}

void TFormDRIPlanIO::cxButton1Click() {
    using pelmo::people::PlanChoice;
    const PlanChoice chosen = choice();
    QVariantList keys;
    pelmo::ui::FileDialogOptions options;
    switch (chosen) {
    case PlanChoice::Current:
        options.fileName = dm_.DRI_Plan.isEmpty() ? QString() : pelmo::people::planFileDescription(dm_.DRI_Plan);
        break;
    case PlanChoice::Selected:
        keys = planner_.selectedPlanKeys();
        if (keys.isEmpty()) {
            Dialogs::instance().information(
                QStringLiteral("There are no DRI Plans selected. You must select at least one DRI Plan in order "
                               "to use this option."));
            return;
        }
        options.fileName = QStringLiteral("Selected DRI Plans CLICK SAVE NOW");
        break;
    case PlanChoice::All:
        options.fileName = QStringLiteral("ALL DRI PLans CLICK SAVE NOW");
        break;
    }
    if (!grid::ensureProgramSubfolder(PlansFolder)) return;
    options.title = QStringLiteral("Save DRI Plan to a file.");
    options.folder = pelmo::ui::ProgramFolder::filePath(PlansFolder);
    options.filter = QStringLiteral("DRI Pelmo files (*.dri)|*.dri");
    options.defaultSuffix = QStringLiteral("dri");
    options.overwritePrompt = true;
    const auto file = Dialogs::instance().saveFile(options);
    if (file) {
        int written = 0;
        {
            const pelmo::ui::BusyCursor busy;
            const PlannerStill still(planner_);
            written = pelmo::people::savePlanFiles(dm_, *dxMemFile, chosen, file->path, keys);
            dm_.DRI_Plan.first();
        }
        Dialogs::instance().information(QStringLiteral("The saving of ") + QString::number(written) +
                                        QStringLiteral(" DRI Plan(s) to file(s) is now complete."));
    }
    close();
}

void TFormDRIPlanIO::cxButton2Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ImportExportDRIPlans"));
}

void TFormDRIPlanIO::cxButton4Click() {
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Load DRI Plan Files.");
    options.folder = pelmo::ui::ProgramFolder::filePath(PlansFolder);
    options.filter = QStringLiteral("DRI Plan files (*.dfi)|*.dri");
    options.defaultSuffix = QStringLiteral("dri");
    const auto files = Dialogs::instance().openFiles(options);
    if (!files) return;
    {
        const pelmo::ui::BusyCursor busy;
        const PlannerStill still(planner_);
        pelmo::people::loadPlanFiles(dm_, *dxMemFile, *files);
        dm_.DRI_Plan.first();
    }
    // Every file chosen counts, also one that was refused or failed part way.
    Dialogs::instance().information(QStringLiteral("Loading ") + QString::number(files->size()) +
                                    QStringLiteral(" DRI Plan(s) from file(s) now complete."));
    close();
}
