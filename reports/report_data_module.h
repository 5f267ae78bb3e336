// ReportDataModule (`DM1`): the reporting program's tables over the shared data folder, the pipelines
// its reports walk, its two in-memory tables and the state its setup dialogs and reports share.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/datasource.h"
#include "platform/db/table.h"
#include "platform/memdata/memtable.h"
#include "platform/report/pipeline.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace pelmo::reports {

// The daily diabetic report's colour bands, in the order of its setup dialog's rows.
enum class DiabeticRow { Meals, Medications, Glucose, Exercise, Goals, Title, Ketosis };
constexpr int DiabeticRowCount = 7;

// How one row's report shapes print: filled with the colour (none: unfilled), outlined or not,
// and whether they print at all.
struct DiabeticBand {
    QColor colour;
    bool border = true;
    bool shown = true;
};

// What the setup dialogs, the window and the reports hand each other for one run of the program.
struct ReportState {
    QDate RangeFromDate;
    QDate RangeToDate;
    int CurrentPersonKey = -1; // no person chosen
    bool ReportAccepted = false;
    int ProductionFolderId = 0; // 0: "Production Reports" was not found
    QString VlgGrouping;        // "date" or "item"

    // The daily diabetic report's own setup, apart from the range and ReportAccepted above.
    QDate DiabeticFromDate;
    QDate DiabeticToDate;
    bool DiabeticMeals = true;
    bool DiabeticMedications = true;
    bool DiabeticGlucose = true;
    bool DiabeticExercise = false;
    bool DiabeticKetosis = false;
    bool DiabeticAccepted = false;
    std::array<DiabeticBand, DiabeticRowCount> DiabeticBands; // by DiabeticRow
};

// The first and the last day of some rows, both included.
struct DaySpan {
    QDate first;
    QDate last;
};

class ReportDataModule {
public:
    // One table of the module as it is opened: its component name, the message a failed open shows.
    struct OpenStep {
        db::Table* table;
        const char* message;
    };

    ReportDataModule();
    ~ReportDataModule();
    ReportDataModule(const ReportDataModule&) = delete;
    ReportDataModule& operator=(const ReportDataModule&) = delete;

    // The connection every table uses (`euDatabase`), and a read-only one for the SQL a template brings.
    db::Connection euDatabase;
    db::Connection readOnlySql;

    db::Table Person_Tbl{euDatabase, "Person_Tbl"};
    db::Table Person2_tbl{euDatabase, "Person2_tbl"};
    db::Table Weights_Tbl{euDatabase, "Weights_Tbl"};
    db::Table Measurements_Tbl{euDatabase, "Measurements_Tbl"};
    db::Table Pictures_tbl{euDatabase, "Pictures_tbl"};
    db::Table PersonDays_tbl{euDatabase, "PersonDays_tbl"};
    db::Table Meals_tbl{euDatabase, "Meals_tbl"};
    db::Table Recipe_tbl{euDatabase, "Recipe_tbl"};
    db::Table Recipe_Tbl_2{euDatabase, "Recipe_Tbl_2"};
    db::Table Recipe_Det_tbl{euDatabase, "Recipe_Det_tbl"};
    db::Table Ketosis_tbl{euDatabase, "Ketosis_tbl"};
    db::Table BloodPressure_tbl{euDatabase, "BloodPressure_tbl"};
    db::Table Cholesterol_tbl{euDatabase, "Cholesterol_tbl"};
    db::Table Exercise_tbl{euDatabase, "Exercise_tbl"};
    db::Table Glucose_tbl{euDatabase, "Glucose_tbl"};
    db::Table Medications_Tbl{euDatabase, "Medications_Tbl"};
    db::Table Favorites_Tbl{euDatabase, "Favorites_Tbl"};
    db::Table CanUsda_tbl{euDatabase, "CanUsda_tbl"};
    db::Table ShopList_Tbl{euDatabase, "ShopList_Tbl"};
    db::Table Vitalog_tbl{euDatabase, "Vitalog_tbl"};
    db::Table DailyValue_tbl{euDatabase, "DailyValue_tbl"};
    db::Table DailyValueDetail_tbl{euDatabase, "DailyValueDetail_tbl"};
    db::Table DRI_Plan_tbl{euDatabase, "DRI_Plan_tbl"};
    db::Table DRI_Plan_Detail_tbl{euDatabase, "DRI_Plan_Detail_tbl"};

    memdata::MemTable dxDMem{"dxDMem"};
    memdata::MemTable dxAverages{"dxAverages"};

    // The Vitalog items chosen for the Vitalog report, read by the Vitalog table's filter.
    QStringList SelectedVlgItems;

    ReportState state;

    // The tables in the order they are opened, with each one's message.
    const std::vector<OpenStep>& openOrder() const { return openOrder_; }
    // The data source of that name (`Person_DS`, `CanUsda_DS`, ...); nullptr when there is none.
    db::DataSource* dataSource(const QString& name) const;
    // The data sources a grid may not edit.
    static bool isReadOnlySource(const QString& name);
    report::Pipelines& pipelines() { return pipelines_; }
    // What keeps the window's views still while a report walks the tables they show, set by the
    // window; the module's pipelines hold it, and so must the pipelines of any other report run.
    void setViewFreeze(report::Pipelines::Freeze freeze) { viewFreeze_ = std::move(freeze); }
    std::shared_ptr<void> freezeViews() const { return viewFreeze_ ? viewFreeze_() : nullptr; }

    // Connects both connections to `folder` (the program folder's "data"). Throws db::Error.
    void connect(const QString& folder);
    // Opens every table in order. The first failure throws db::Error with that table's message; the
    // tables opened before it stay open.
    void openTables();

    // The date-range filters of the nine dated tables and the Vitalog table: whole days from
    // RangeFromDate to RangeToDate, both included, and for Vitalog only the chosen items. On or off
    // together, as the setup dialogs switch them.
    void setDateFiltersOn(bool on);
    std::vector<db::Table*> dateFilteredTables();
    // One of those tables alone: the filter takes the range (and the chosen items) as they are now.
    void setDateFilterOn(db::Table& table, bool on);
    // The earliest and the latest day of one person's rows in one of those tables, read from its file
    // whatever index the table is on and whatever filter it has; none when the person has no dated row
    // there.
    std::optional<DaySpan> personDaySpan(db::Table& table, int personKey);
    // `Person_Tbl` on one person ("Use this person only"), or every person again.
    void filterToPerson(qint64 key);
    void showEveryPerson();

private:
    void applyDateFilter(db::Table& table, const QString& dateColumn, bool vitalog);

    std::vector<OpenStep> openOrder_;
    std::vector<std::unique_ptr<db::DataSource>> sources_;
    report::Pipelines pipelines_;
    report::Pipelines::Freeze viewFreeze_;
};

} // namespace pelmo::reports
