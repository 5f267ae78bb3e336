#pragma once
// The data upgrade's runs without the window: each walks the copied food rows of one table and
// writes them again from the food found in the food table now, scaled to the row's own gram weight,
// logging what it could not do. The window and the benchmark drive it alike.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDataModule2;
namespace db {
class Field;
}

namespace pelmo::maintenance {

enum class UpgradeRun { FavoritesByDescription, FavoritesByCode };

// The choices of the run's tab.
struct UpgradeOptions {
    // "Change Food Names back to defaults": a run by code also takes the found food's name.
    bool renameFoods = false;
    // "Only show records that did not process successfully": no line for a row that was updated.
    bool onlyFailures = false;
};

struct UpgradeCounts {
    int processed = 0;
    int updated = 0;
};

class FoodLookup;

class DataUpgrade {
public:
    // `log` writes one line to the run's log. `poll` runs after each row: it lets the window
    // process what is pending and says whether Cancel was asked for.
    using Log = std::function<void(const QString&)>;
    using Poll = std::function<bool()>;
    // The message box of a post that failed; it is shown before the run goes on to its end.
    using Failure = std::function<void(const QString&)>;

    DataUpgrade(TDataModule2& data, Log log, Poll poll, Failure failure);
    ~DataUpgrade();
    DataUpgrade(const DataUpgrade&) = delete;
    DataUpgrade& operator=(const DataUpgrade&) = delete;

    // The run from its header line to "*** END OF REPORT ***", the tables put back as the other
    // windows show them whatever ended it. An unexpected error reaches the caller after all of that;
    // the rows posted before it stay, as after a post that failed.
    UpgradeCounts run(UpgradeRun run, const UpgradeOptions& options,
                      const QDateTime& now = QDateTime::currentDateTime());

    // The Yes/No question that starts a run.
    static QString confirmation(UpgradeRun run);

private:
    struct RowText;
    void walkFavorites();
    // The end of every run: the tables as the windows show them, then the count lines.
    void finish() noexcept;
    // One favorite; false when the walk stops here (a post failed).
    bool upgradeFavorite();
    bool postFavorite(const RowText& row);
    void say(const QString& text, std::initializer_list<QString> fields);
    bool byCode() const;

    TDataModule2& data_;
    Log log_;
    Poll poll_;
    Failure failure_;
    UpgradeRun run_ = UpgradeRun::FavoritesByDescription;
    UpgradeOptions options_;
    UpgradeCounts counts_;
    std::unique_ptr<FoodLookup> foods_;
    // Per run: the row's field for each column copied (null where it has none), and which of them
    // is Glycemic_Index, which is never scaled.
    std::vector<db::Field*> targets_;
    int glycemicIndex_ = -1;
    // The walked row's own fields, looked up once per run.
    struct RowFields {
        db::Field *owner, *source, *food, *code, *group, *grams;
    } row_{};
};

} // namespace pelmo::maintenance
