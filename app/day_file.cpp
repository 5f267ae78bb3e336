#include "app/day_file.h"

#include "app/meal_copy_buffer.h"
#include "platform/ui/filename.h"
#include "common/pick_meal.h"
#include "datamodule/datamodule.h"
#include "platform/db/transaction.h"
#include "platform/grid/grid_files.h"
#include "platform/memdata/memtable.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pelmo::app {

namespace {

using ui::Dialogs;

const QString DayFolder = QStringLiteral("MealDays");
const QString DayFilter = QStringLiteral("A day's meal file (*.bin)|*.bin");
const QString NotADayFile = QStringLiteral("This is not a valid meal day file. Nothing was loaded.");

ui::FileDialogOptions dayFileOptions(const QString& title) {
    ui::FileDialogOptions options;
    options.title = title;
    options.folder = ui::ProgramFolder::filePath(DayFolder);
    options.filter = DayFilter;
    options.defaultSuffix = QStringLiteral("bin");
    return options;
}

// Why a loaded row cannot become a food of the day; empty when it can. A meal of a totals row's
// name would be summed into that row.
QString rowRefusal(const db::DataSet& row, int number) {
    const QString food = row.fieldByName(col::Food).asString();
    const QString where = QStringLiteral("Row ") + QString::number(number) + QStringLiteral(" of the file");
    if (food.trimmed().isEmpty())
        return where + QStringLiteral(" has no food. Nothing was loaded.");
    const QString meal = row.fieldByName(col::Meal).asString();
    if (!common::mealNameRefusal(meal).isEmpty())
        return where + QStringLiteral(" (") + food + QStringLiteral(") has the meal name \"") + meal +
               QStringLiteral("\", which cannot hold foods. Nothing was loaded.");
    return {};
}

} // namespace

QString saveDayFile(TDataModule2& data, memdata::MemTable& dxMemFile) {
    if (const QString refusal = noDayRefusal(data); !refusal.isEmpty()) {
        Dialogs::instance().information(refusal);
        return {};
    }
    const QString person = data.PersonDB.value(col::Person).toString();
    const QDate day = data.PersonDay.fieldByName(col::Day).asDate();
    if (!grid::ensureProgramSubfolder(DayFolder)) return {};
    ui::FileDialogOptions options = dayFileOptions(QStringLiteral("Save Current Day To a File"));
    options.fileName = ui::ConvertToFilename(person) + QStringLiteral("_MealDay_") +
                       ui::Formats::date(day, QStringLiteral("yyyy-mmm-dd")) + QStringLiteral(".bin");
    options.overwritePrompt = true;
    const auto choice = Dialogs::instance().saveFile(options);
    if (!choice) return {};
    try {
        const ui::BusyCursor busy;
        {
            const db::BookmarkGuard back(data.Meals);
            dxMemFile.close();
            dxMemFile.copyRows(data.Meals);
        }
        dxMemFile.saveImageFile(choice->path);
    } catch (const db::Error& e) {
        Dialogs::instance().error(e.message());
        return {};
    }
    Dialogs::instance().information(QStringLiteral("File has been saved to ") + choice->path);
    return choice->path;
}

bool loadDayFile(TDataModule2& data, memdata::MemTable& dxMemFile) {
    if (const QString refusal = noDayRefusal(data); !refusal.isEmpty()) {
        Dialogs::instance().information(refusal);
        return false;
    }
    const auto choice = Dialogs::instance().openFile(dayFileOptions(QStringLiteral("Load A Day From a File")));
    if (!choice) return false;
    const QString path = choice->path;

    // The whole file is read and checked before the day changes.
    memdata::ImageLoadResult image;
    try {
        const ui::BusyCursor busy;
        dxMemFile.close();
        dxMemFile.copyStructure(data.Meals);
        image = dxMemFile.loadImageFile(path);
    } catch (const db::Error& e) {
        // A file that cannot be read says why; one that can is not a day file.
        Dialogs::instance().error(QFileInfo(path).isReadable() ? NotADayFile : e.message());
        return false;
    }
    // The file's kind: a day's foods are in their meals (a favorites file has foods and no meal).
    if (!image.complete || image.matchedColumns == 0 ||
        !image.filledFields.contains(col::Food, Qt::CaseInsensitive) ||
        !image.filledFields.contains(col::Meal, Qt::CaseInsensitive)) {
        Dialogs::instance().error(NotADayFile);
        return false;
    }
    int number = 1;
    for (dxMemFile.first(); !dxMemFile.eof(); dxMemFile.next(), ++number)
        if (const QString refusal = rowRefusal(dxMemFile, number); !refusal.isEmpty()) {
            Dialogs::instance().error(refusal);
            return false;
        }

    // Every food of the file, or none of them.
    QString failed;
    bool loaded = false;
    changeDayFoods(data, [&] {
        db::Transaction load(data.AdsConnection1);
        const db::ControlsGuard still(dxMemFile);
        for (dxMemFile.first(); !dxMemFile.eof(); dxMemFile.next()) {
            try {
                addMealRowFrom(data, dxMemFile);
            } catch (const std::exception&) {
                failed = QStringLiteral("Could not load ") + dxMemFile.fieldByName(col::Food).asString();
                return;
            }
        }
        try {
            load.commit();
            loaded = true;
        } catch (const db::Error& e) {
            failed = e.message();
        }
    });
    if (!loaded) {
        Dialogs::instance().error(failed);
        return false;
    }
    Dialogs::instance().information(QStringLiteral("Loading the file ") + path +
                                    QStringLiteral(" is now complete"));
    return true;
}

void ShowImportExport(QWidget* parent) {
    TForm8 dialog(parent);
    dialog.exec();
}

} // namespace pelmo::app

// ---- The dialog ----

using pelmo::ui::buttonRow;
using pelmo::ui::heading;
using pelmo::ui::wrappedText;

TForm8::TForm8(QWidget* parent) : QDialog(parent), dxMemFile(std::make_unique<memdata::MemTable>("dxMemFile")) {
    using pelmo::ui::Dialogs;
    using pelmo::ui::newButton;
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Import/Export Filing Functions"));

    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));

    auto* exportPage = new QWidget(cxPageControl1);
    exportPage->setObjectName(QStringLiteral("cxTabSheet1"));
    Label4 = new QLabel(exportPage);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(exportPage);
    Label5->setObjectName(QStringLiteral("Label5"));
    for (QLabel* value : {Label4, Label5}) {
        QFont font = value->font();
        font.setBold(true);
        value->setFont(font);
    }
    cxButton1 = newButton(exportPage, QStringLiteral("cxButton1"), QStringLiteral("&Save"),
                          QStringLiteral("This will save the current meal day to a file."));
    cxButton2 = newButton(exportPage, QStringLiteral("cxButton2"), QStringLiteral("&Help"));
    cxButton3 = newButton(exportPage, QStringLiteral("cxButton3"), QStringLiteral("&Close"));
    auto* current = new QGridLayout;
    current->addWidget(new QLabel(QStringLiteral("Current Person is:"), exportPage), 0, 0);
    current->addWidget(Label4, 0, 1);
    current->addWidget(new QLabel(QStringLiteral("Current Meal Day is:"), exportPage), 1, 0);
    current->addWidget(Label5, 1, 1);
    current->setColumnStretch(1, 1);
    auto* exportLayout = new QVBoxLayout(exportPage);
    exportLayout->addWidget(heading(QStringLiteral("Save Current Day To a File"), exportPage));
    exportLayout->addLayout(current);
    exportLayout->addWidget(wrappedText(
        QStringLiteral("\"Save\" writes every food of the current meal day to a day file (*.bin) in the "
                       "MealDays folder. The file can be loaded into any day, here or on another "
                       "computer."),
        exportPage));
    exportLayout->addStretch();
    exportLayout->addLayout(buttonRow({cxButton1, cxButton2, cxButton3}));
    cxPageControl1->addTab(exportPage, QStringLiteral("&Export (Save To File)"));

    auto* importPage = new QWidget(cxPageControl1);
    importPage->setObjectName(QStringLiteral("cxTabSheet2"));
    cxButton4 = newButton(importPage, QStringLiteral("cxButton4"), QStringLiteral("&Load"),
                          Dialogs::displayText(QStringLiteral(
                              "This button will load a meal day file to the current day. \r\nYou must create "
                              "a new empty day first or it will load it \r\ninto the current day. ")));
    cxButton5 = newButton(importPage, QStringLiteral("cxButton5"), QStringLiteral("&Help"));
    cxButton6 = newButton(importPage, QStringLiteral("cxButton6"), QStringLiteral("&Close"));
    auto* importLayout = new QVBoxLayout(importPage);
    importLayout->addWidget(heading(QStringLiteral("Load A Day From a File"), importPage));
    importLayout->addWidget(wrappedText(
        QStringLiteral("First create a new, empty day for the person (\"New Day\" on the main window), then "
                       "choose \"Load\" and the day file. The foods of the file are added to the current "
                       "day, whatever day that is, at their meals and times of day."),
        importPage));
    importLayout->addStretch();
    importLayout->addLayout(buttonRow({cxButton4, cxButton5, cxButton6}));
    cxPageControl1->addTab(importPage, QStringLiteral("&Import (Load From File)"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxPageControl1);
    resize(520, 300);

    using pelmo::ui::guarded;
    connect(cxButton1, &QPushButton::clicked, this, guarded(this, &TForm8::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this, guarded(this, &TForm8::cxButton2Click));
    connect(cxButton3, &QPushButton::clicked, this, guarded(this, &TForm8::cxButton3Click));
    connect(cxButton4, &QPushButton::clicked, this, guarded(this, &TForm8::cxButton4Click));
    connect(cxButton5, &QPushButton::clicked, this, guarded(this, &TForm8::cxButton2Click));
    connect(cxButton6, &QPushButton::clicked, this, guarded(this, &TForm8::cxButton6Click));

    FormPlacement1 = new pelmo::ui::WindowState(this);
    FormCreate();
}

TForm8::~TForm8() = default;

void TForm8::FormCreate() {
    FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146SvMealToFile.ini")));
    FormPlacement1->setActive(true);
    TDataModule2& data = *DataModule2;
    Label4->setText(data.PersonDB.active() && !data.PersonDB.isEmpty()
                        ? data.PersonDB.value(pelmo::col::Person).toString()
                        : QString());
    Label5->setText(data.PersonDay.active() && !data.PersonDay.isEmpty()
                        ? pelmo::ui::Formats::date(data.PersonDay.fieldByName(pelmo::col::Day).asDate(),
                                                   QStringLiteral("ddd, yyyy-mmm-dd"))
                        : QString());
}

void TForm8::cxButton1Click() {
    if (!pelmo::app::saveDayFile(*DataModule2, *dxMemFile).isEmpty()) close();
}

void TForm8::cxButton2Click() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ImportExport"));
}

void TForm8::cxButton3Click() {
    close();
}

void TForm8::cxButton4Click() {
    if (pelmo::app::loadDayFile(*DataModule2, *dxMemFile)) close();
}

void TForm8::cxButton6Click() {
    close();
}
