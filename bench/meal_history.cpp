/*
 * Builds and finds benchmark program folders full of meal records. historyOf checks a stamp file
 * in the folder and calls buildHistory when the stamp is missing or holds other text. buildHistory
 * copies the shipped data files into a fresh folder, reads a menu of foods from the food table,
 * then posts people, their days and each day's foods through the table layer. The stamp is written
 * last.
 */
#include "bench/meal_history.h"

#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "bench/timing.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace pelmo::bench;

constexpr int kFoodsPerDay = 15;
// The whole stamp file must equal this text, so changing it makes every history build again.
constexpr const char* kLayout = "history 1"; // a folder with another stamp is built again

QString folderOf(const MealHistory& h) {
    return QStringLiteral(PELMO_BENCH_DATA "/") + QLatin1String(h.name);
}

QString stampFile(const MealHistory& h) {
    return folderOf(h) + QStringLiteral("/history.stamp");
}

// One person's days (newest last), each with kFoodsPerDay foods of the food table in four meals.
void buildHistory(const MealHistory& h) {
    const QString program = folderOf(h);
    // Any earlier folder is removed first, so a partly built or old-layout history leaves nothing
    // behind and the copies below land in an empty folder.
    QDir(program).removeRecursively();
    QDir().mkpath(program + QStringLiteral("/data"));
    const QDir shipped(QStringLiteral(PELMO_SHIPPED_DATA));
    for (const QString& name : shipped.entryList(QDir::Files))
        QFile::copy(shipped.filePath(name), program + QStringLiteral("/data/") + name);

    db::Connection connection(program + QStringLiteral("/data"));
    connection.connect();
    auto open = [&](const char* table) {
        auto t = std::make_unique<db::Table>(connection);
        t->setTableName(QString::fromLatin1(table));
        t->open();
        return t;
    };

    // The foods the days are made of, every column from Food_Group on.
    auto foods = open("canusda");
    auto meals = open("meals");
    std::vector<std::pair<int, int>> copied; // food column -> meal column
    // Each food column from Food_Group to the last is paired with the meals column of the same
    // name. Columns before Food_Group are not copied.
    for (int c = foods->fieldByName("Food_Group").index(); c < foods->fieldCount(); ++c)
        copied.emplace_back(c, meals->fieldByName(foods->field(c).name()).index());
    std::vector<std::vector<QVariant>> menu;
    // At most h.foods rows are taken from the start of the food table, so with the default of 300
    // only the first 300 foods ever appear.
    for (foods->first(); !foods->eof() && menu.size() < size_t(h.foods); foods->next()) {
        std::vector<QVariant> row;
        for (const auto& [from, to] : copied)
            row.push_back(foods->field(from).value());
        menu.push_back(std::move(row));
    }
    foods->close();

    auto people = open("Person");
    auto days = open("PersonDay");
    const db::ControlsGuard batchPeople(*people), batchDays(*days), batchMeals(*meals);
    const QString mealNames[] = {"1 Breakfast", "2 Lunch", "3 Dinner", "4 Snack"};
    const int perDayKey = meals->fieldByName("PerDayKey").index(),
              dayField = meals->fieldByName("Day").index(), mealField = meals->fieldByName("Meal").index(),
              timeField = meals->fieldByName("Time").index(),
              personField = meals->fieldByName("Person").index();
    const QDate lastDay(2024, 12, 31);
    size_t food = 0;
    for (int p = 0; p < h.people; ++p) {
        const QString person = QStringLiteral("Person %1").arg(p + 1);
        people->append();
        people->setValue("Person", person);
        people->setValue("Protein_g", 120.0);
        people->post();
        // The key is read after post, so it is the value the posted row holds, and the day rows
        // refer to it.
        const int personKey = people->fieldByName("Key").asInteger();
        // d counts down so the days run oldest first. With days 3 they are 29, 30 and 31 December
        // 2024, newest last.
        for (int d = h.days - 1; d >= 0; --d) {
            const QDate day = lastDay.addDays(-d);
            days->append();
            days->setValue("PersonKey", personKey);
            days->setValue("Day", day);
            days->setValue("Person", person);
            days->post();
            const int dayKey = days->fieldByName("AutoIncKey").asInteger();
            for (int i = 0; i < kFoodsPerDay; ++i) {
                meals->append();
                meals->field(perDayKey).setValue(dayKey);
                meals->field(dayField).setValue(day);
                meals->field(mealField).setValue(mealNames[i % 4]);
                // Meals fall at 7, 11, 15 and 19 o'clock, at minute i. For example, food 5 is "2
                // Lunch" at 11:05.
                meals->field(timeField).setValue(QDateTime(day, QTime(7 + i % 4 * 4, i)));
                meals->field(personField).setValue(person);
                // food keeps counting across days and people, so a 300-food menu repeats every 20
                // days of 15 foods.
                const std::vector<QVariant>& values = menu[food++ % menu.size()];
                for (size_t c = 0; c < copied.size(); ++c)
                    meals->field(copied[c].second).setValue(values[c]);
                meals->post();
            }
        }
    }
    // The stamp is written only after everything is posted, so an interrupted build leaves no
    // stamp and is built again next time.
    QFile stamp(stampFile(h));
    if (stamp.open(QIODevice::WriteOnly)) stamp.write(kLayout);
}

// The folder of a history, built when it is missing or of another layout.
QString historyOf(const MealHistory& h) {
    QFile stamp(stampFile(h));
    // A missing stamp, one that cannot be opened, or one with other contents all lead to a
    // rebuild.
    if (!stamp.open(QIODevice::ReadOnly) || stamp.readAll() != kLayout) {
        const auto start = Clock::now();
        buildHistory(h);
        fprintf(stderr, "built %s in %.1f s\n", h.name, seconds(start));
    }
    return folderOf(h);
}

} // namespace

// mealHistoryFolder never builds, while mealHistory may run a long build on its first call.
QString mealHistoryFolder(const MealHistory& history) { return folderOf(history); }
QString mealHistory(const MealHistory& history) { return historyOf(history); }
