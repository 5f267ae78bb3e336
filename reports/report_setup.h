// What the report setup dialogs read and share without drawing anything: the report kinds and the
// tables each one ranges, the people to pick from, a person's Vitalog items, and what a caller hands
// a setup dialog.
#pragma once

#include "reports/report_data_module.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace db {
class Table;
}

namespace pelmo::reports {

// The report a date range is picked for. It decides the table the range is read from and filtered.
enum class ReportKind {
    MealDays,
    MealDaysPral,
    Glucose,
    BloodPressure,
    Cholesterol,
    Exercise,
    Ketosis,
    Measurements,
    Medications,
    Weights,
    NetCalories, // the meal days give the range; OK filters the exercise too
};

// The tables OK filters for a kind; the range is read from the first.
std::vector<db::Table*> rangedTables(ReportDataModule& dm, ReportKind kind);
bool isMealDayKind(ReportKind kind);

// What the code that opens a setup dialog may give it besides the report.
struct SetupRequest {
    // The range the dialog opens with instead of the person's own.
    std::optional<DaySpan> presetDates;
    // The caption over the person list, "Current Person is:" from the command line; empty keeps
    // "Pick a Person ".
    QString personCaption;
};

struct PersonChoice {
    QString name;
    int key = 0;
};

// Person_Tbl's people in its order and under its filter; Person_Tbl is left on its first row.
std::vector<PersonChoice> peopleToPick(ReportDataModule& dm);
// The one to show first: the CurrentPersonKey's person when listed, else the first; -1 when there is
// nobody.
int preselectedPerson(const std::vector<PersonChoice>& people, int currentPersonKey);
// Makes the person Person_Tbl's current row; false when that person is not (any more) in it.
bool locatePerson(ReportDataModule& dm, int key);
// The names of the Vitalog items the person has rows of, in name order.
QStringList vitalogItemsOf(ReportDataModule& dm, int personKey);

} // namespace pelmo::reports
