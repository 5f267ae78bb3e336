/*
 * Maps measurement boxes to Measurements column names and captions, and gives each shopping-list
 * show a handle that clears the shown list only if no later show has replaced it.
 */
#include "datamodule/window_hooks.h"

#include "schema/columns.h"

namespace pelmo::hooks {

QString measurementColumn(MeasurementBox box) {
    // Ordered as the enum, so a box's underlying value indexes it; the box must be one of the
    // eleven enumerators.
    static const std::array<QLatin1String, MeasurementBoxCount> columns{
        col::Height,      col::Buttocks,      col::Chest,       col::Lower_Abdomen,
        col::Neck,        col::Right_Bicep,   col::Right_Calf,  col::Right_Forearm,
        col::Right_Thigh, col::Right_Wrist,   col::Waist};
    return columns[size_t(box)];
}

QString PersonShown::measurementCaption(MeasurementBox box) const {
    return measurementColumn(box).replace(QLatin1Char('_'), QLatin1Char(' ')) + QLatin1Char(' ') + lengthUnit();
}

// Each show bumps a shared counter that the handle's callback remembers; it resets the list only
// while the counter still equals that number. Weak pointers let the handle outlive this object.
// E.g. show A, then B: releasing A's handle leaves B shown.
db::Subscription ShownShoppingList::show(const QString& list) {
    *list_ = list;
    const int mine = ++*shows_;
    std::weak_ptr<std::optional<QString>> weakList = list_;
    std::weak_ptr<int> weakShows = shows_;
    return db::Subscription([weakList, weakShows, mine] {
        const auto shown = weakList.lock();
        const auto shows = weakShows.lock();
        if (shown && shows && *shows == mine) shown->reset();
    });
}

} // namespace pelmo::hooks
