#pragma once
// The weight plan and the units of measure apart from their widgets: the height in both unit
// systems, the day's activity minutes and their presets, adding a weight or a measurement entry to
// the progress tracker's tables, and converting a person's tracker rows to another unit system.
// Messages and questions go through the dialog service.

#include "datamodule/window_hooks.h"
#include "platform/db/row_write.h"
#include "schema/columns.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>

class DataModule;

namespace db {
class DataSet;
}
namespace grid {
class GridView;
}

namespace pelmo::people {

// A height in feet and inches ("5 ft 10.00 in") and in metres and centimetres ("1 m 77.80 cm").
struct HeightTexts {
    QString feetAndInches;
    QString metresAndCentimetres;
};
// `inches`: the height is in inches, otherwise in centimetres. Both texts are cut from the height in
// whole hundredths of an inch and of a centimetre, so 153.67 cm shows 5 ft 0.50 in.
HeightTexts heightTexts(double height, bool inches);

// The PersonDB columns of the day's minutes: sleeping, then the five activity levels from very light
// to very heavy.
inline constexpr std::array<QLatin1String, 6> MinuteColumns{col::Sleeping, col::level1, col::Level2,
                                                            col::Level3,   col::Level4, col::Level5};
// The Measurements columns of the lengths, in hooks::MeasurementBox order.
inline constexpr std::array<QLatin1String, hooks::MeasurementBoxCount> LengthColumns{
    col::Height,     col::Buttocks,      col::Chest,       col::Lower_Abdomen, col::Neck, col::Right_Bicep,
    col::Right_Calf, col::Right_Forearm, col::Right_Thigh, col::Right_Wrist,   col::Waist};
inline constexpr int MinutesPerDay = 1440;

// What is left of the day: 1440 less the sleeping minutes (rounded, halves to even) and the five
// levels' minutes. Negative when the minutes add up to more than a day.
int minutesLeft(double sleeping, const std::array<int, 5>& levels);
// From the person's current row; a null counts 0.
int minutesLeft(const db::DataSet& person);

// A day's minutes to start from, in MinuteColumns order; each adds up to a whole day.
struct ActivityPreset {
    const char* name;    // the button's object name
    const char* caption;
    const char* hint;    // none when empty
    std::array<int, 6> minutes;
};
extern const std::array<ActivityPreset, 4> ActivityPresets;
// The person's row goes into edit state if it is not, and takes the preset; nothing is posted.
void applyActivityPreset(db::DataSet& person, const ActivityPreset& preset);

// A weight for the current person. An empty box is none and reads as 0.
struct WeightEntry {
    QDate date;
    std::optional<double> goalWeight;
    std::optional<double> actualWeight;
    QString notes;
};
// A pending person edit is settled first; both weights must be given and the person must have a
// preferred measure; one weight per day.
db::RowOutcome addWeightEntry(DataModule& dm, const WeightEntry& entry);

// Measurements for the current person: the lengths in hooks::MeasurementBox order, none where the
// box was left empty (stored as null).
struct MeasurementEntry {
    QDate date;
    std::array<std::optional<double>, hooks::MeasurementBoxCount> lengths;
    QString notes;
};
// One measurements row per day.
db::RowOutcome addMeasurementEntry(DataModule& dm, const MeasurementEntry& entry);

// The current person's preferred measure becomes "English" or "Metric" and every weight and
// measurements row of the person in another unit is converted to it (2.2 pounds a kilogram, 2.54
// centimetres an inch; a missing value stays missing). The two grids, when given, stay still while
// the rows change. False when a post failed: the preference may be stored and the rows partly
// converted, and running it again converts the rest.
bool changePreferredMeasure(DataModule& dm, bool english, grid::GridView* weightsView = nullptr,
                            grid::GridView* measurementsView = nullptr);

} // namespace pelmo::people
