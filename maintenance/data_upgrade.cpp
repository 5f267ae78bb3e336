#include "maintenance/data_upgrade.h"

#include "datamodule/datamodule.h"
#include "datamodule/food_sources.h"
#include "datamodule/globals.h"
#include "maintenance/food_lookup.h"
#include "platform/db/transaction.h"
#include "platform/ui/formats.h"
#include "schema/columns.h"

#include <cmath>

namespace pelmo::maintenance {

namespace {

const QLatin1String FavoritesByKey{"KEY"};

// What a run says of a run, in the window's words.
struct RunTexts {
    const char* header;
    const char* title;
    const char* updated;
};

RunTexts texts(UpgradeRun run) {
    switch (run) {
    case UpgradeRun::FavoritesByDescription:
        return {"Data Upgrade Error Report for Favorites  ", "*** Favorite Foods Update from Food DB *** ",
                "UPDATED FROM FOOD DATABASE: "};
    case UpgradeRun::FavoritesByCode:
        return {"Data Upgrade Error Report for Favorites Food DB   ",
                "*** Favorite Foods Update from Food DB using Food Code *** ", "UPDATED FROM FOOD DB: "};
    }
    return {};
}

// A gram weight that cannot be divided by, nor scaled from, counts as missing: null or zero.
bool gramsMissing(const QVariant& grams) {
    return grams.isNull() || grams.toDouble() == 0 || !std::isfinite(grams.toDouble());
}

const QString CancelLine = QStringLiteral(" ****  UPDATE INCOMPLETE! JOB WAS CANCELLED ****");

} // namespace

// The row in hand as its log lines name it, read before anything is written to it.
struct DataUpgrade::RowText {
    QString owner; // the person of a favorite
    QString source;
    QString food;
};

DataUpgrade::DataUpgrade(TDataModule2& data, Log log, Poll poll, Failure failure)
    : data_(data), log_(std::move(log)), poll_(std::move(poll)), failure_(std::move(failure)) {}

DataUpgrade::~DataUpgrade() = default;

QString DataUpgrade::confirmation(UpgradeRun run) {
    const QString third = run == UpgradeRun::FavoritesByCode ? QStringLiteral("and then on the \"Food Code\" field .  ")
                                                               : QStringLiteral("and then on the \"Food\" name.  ");
    return QStringLiteral("This process will update all persons' favorites food entries with the \rvalues found "
                          "in the food database matching first on the \"SOURCE\" field \r") +
           third +
           QStringLiteral(" \r\rDepending on how large the Favorites table is, running this process could take a "
                          "long time.\rDo not interrupt the process while it is running. \rDo you wish to run "
                          "this update? ");
}

bool DataUpgrade::byCode() const {
    return run_ == UpgradeRun::FavoritesByCode;
}

void DataUpgrade::say(const QString& text, std::initializer_list<QString> fields) {
    QString line = text;
    bool first = true;
    for (const QString& field : fields) {
        if (!first) line += u' ';
        line += field;
        first = false;
    }
    log_(line);
}

UpgradeCounts DataUpgrade::run(UpgradeRun run, const UpgradeOptions& options, const QDateTime& now) {
    run_ = run;
    options_ = options;
    counts_ = {};
    foods_.reset();
    log_(QString::fromLatin1(texts(run).header) + ui::Formats::dateTime(now, QStringLiteral("yyyy-mmm-dd-,ddd h:mm ampm")));
    log_(QStringLiteral(" "));

    std::exception_ptr error;
    try {
        // Posted rows stay whatever ends the walk: the batch commits also after a failed post or an
        // unexpected error, each row having been written whole.
        const FavoritesGramsBoxHold quiet;
        db::Transaction batch(data_.AdsConnection1);
        {
            const db::ControlsGuard still(data_.Favorites);
            try {
                walkFavorites();
            } catch (...) {
                error = std::current_exception();
            }
        }
        batch.commit();
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    finish();
    if (error) std::rethrow_exception(error);
    return counts_;
}

void DataUpgrade::walkFavorites() {
    db::Table& favorites = data_.Favorites;
    favorites.checkBrowseMode();
    foods_ = std::make_unique<FoodLookup>(data_.AdsConnection1);
    favorites.setIndexName(byCode() ? QString(FavoritesByKey) : QString(idx::Favorites::PersonNameFood));
    favorites.cancelRange();
    row_ = {&favorites.fieldByName(col::Person), &favorites.fieldByName(col::Source), &favorites.fieldByName(col::Food),
            &favorites.fieldByName(col::Food_Code), &favorites.fieldByName(col::Food_Group),
            &favorites.fieldByName(col::Grams_g)};
    targets_.clear();
    const QStringList& columns = foods_->columns();
    glycemicIndex_ = -1;
    for (const QString& column : columns) {
        if (column.compare(col::Glycemic_Index, Qt::CaseInsensitive) == 0) glycemicIndex_ = int(targets_.size());
        targets_.push_back(favorites.findField(column));
    }
    log_(QString::fromLatin1(texts(run_).title));
    log_(QStringLiteral("Total number of favorite foods to be updated: ") + QString::number(favorites.recordCount()));
    log_(QStringLiteral("Canusda food database record count is ") + QString::number(foods_->count()));

    for (favorites.first(); !favorites.eof(); favorites.next()) {
        if (!upgradeFavorite()) return;
        if (poll_ && poll_()) {
            log_(CancelLine);
            return;
        }
        ++counts_.processed;
    }
}

bool DataUpgrade::upgradeFavorite() {
    db::Table& favorites = data_.Favorites;
    const RowText row{row_.owner->asString(), row_.source->asString(), row_.food->asString()};
    const QString release = foodRelease(row.source);
    if (release.isEmpty()) {
        say(QStringLiteral("Unrecognizable \"Source\" field data. No update performed: "), {row.owner, row.source, row.food});
        return true;
    }
    const FoodLookup::Food* food =
        byCode() ? foods_->byCode(release, row_.code->value().toLongLong())
                 : foods_->byName(release, row.food);
    if (!food) {
        say(QStringLiteral("NOT FOUND and could not update: "), {row.owner, row.source, row.food});
        // Posted as it is, so that its derived columns are worked out again.
        favorites.edit();
        return postFavorite(row);
    }

    const QVariant grams = row_.grams->value();
    if (gramsMissing(grams)) {
        say(QStringLiteral("NO GRAMS IN FAVORITES (ISNULL). CANNOT UPDATE:  "), {row.owner, row.source, row.food});
        return true;
    }
    if (gramsMissing(food->grams)) {
        say(QStringLiteral("NO GRAMS IN FOOD DB (ISNULL). CANNOT UPDATE:  "),
            {food->source.toString(), food->name.toString()});
        return true;
    }
    const double ratio = grams.toDouble() / food->grams.toDouble();

    favorites.edit();
    row_.source->setValue(food->source);
    for (size_t c = 0; c < targets_.size(); ++c) {
        db::Field* target = targets_[c];
        if (!target) continue;
        const double value = food->nutrients[c];
        if (std::isnan(value))
            target->clear();
        else
            target->setValue(int(c) == glycemicIndex_ ? value : value * ratio);
    }
    if (!byCode())
        row_.code->setValue(food->code);
    else if (options_.renameFoods)
        row_.food->setValue(food->name);
    row_.group->setValue(food->group);
    if (!postFavorite(row)) return false;
    ++counts_.updated;
    if (!options_.onlyFailures)
        say(QString::fromLatin1(texts(run_).updated),
            {row.owner, row.source, row_.food->asString()});
    return true;
}

bool DataUpgrade::postFavorite(const RowText& row) {
    try {
        data_.Favorites.post();
        return true;
    } catch (const db::Error&) {
    } catch (const db::Abort&) {
    }
    data_.Favorites.cancel();
    if (failure_) failure_(QStringLiteral("ERROR Could not update food to the favorites table"));
    say(QStringLiteral("ABNORMAL TERMINATION: ERROR CANNOT POST: "), {row.owner, row.source, row.food});
    return false;
}

void DataUpgrade::finish() noexcept {
    // Each table goes back on its own, so that one that cannot does not keep the others away.
    const auto quietly = [](const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            // The error that ended the run, if any, is the one reported.
        }
    };
    quietly([this] {
        if (data_.canusda.active()) data_.canusda.first();
    });
    quietly([this] {
        db::Table& favorites = data_.Favorites;
        if (favorites.editing()) favorites.cancel();
        favorites.setIndexName(idx::Favorites::PersonNameFood);
        if (data_.PersonDB.isEmpty())
            favorites.cancelRange();
        else
            favorites.setRange({data_.PersonDB.value(col::Person)});
        favorites.first();
    });
    quietly([this] {
        log_(QStringLiteral(" "));
        log_(QStringLiteral("Total number of Favorites records processed: ") + QString::number(counts_.processed));
        log_(QStringLiteral("Total number of Favorites records updated: ") + QString::number(counts_.updated));
        log_(QStringLiteral("*** END OF REPORT ***"));
    });
}

} // namespace pelmo::maintenance
