#include "reports/report_command_line.h"

#include "platform/db/table.h"
#include "platform/ui/dialogs.h"
#include "reports/builtin_reports.h"
#include "reports/date_range_dialog.h"
#include "reports/report_data_module.h"
#include "reports/report_setup.h"
#include "reports/reporting_window.h"
#include "reports/template_report.h"

#include <QDate>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

namespace pelmo::reports {

namespace {

enum class Prepare {
    None,
    PersonRange,   // the person table on its key, ranged to the one person
    PersonFilter,  // the person table on its key, filtered to the one person
    CurrentPerson, // the person the setup preselects; the person table stays whole
    MealRow,       // one row of each of these tables, by its key
    Recipe,
    Favorite,
    Food,
    ShoppingList, // one list, by its name
};

enum class Setup {
    None,
    DayPreset,   // the date range dialog opening on the day given
    RangePreset, // the date range dialog opening on the person's rows of the ranged table
    DateRange,   // the date range dialog as the person's days give it
    Vitalog,     // the Vitalog setup and report, as the menu runs them
};

enum class Then { Template, Builtin, MenuItem };

struct Word {
    const char* word;
    // The arguments after the word, one letter each: p person, d meal day, r meal row, k recipe,
    // f favorite, c food (all keys), l a shopping list's name.
    const char* arguments;
    Prepare prepare;
    Setup setup;
    ReportKind kind; // of the dialog
    const char* pipeline; // MyReport's main pipeline; empty: as it is
    Then then;
    const char* report; // the template or the menu item
    BuiltinReport builtin = BuiltinReport::PersonalData;
};

constexpr ReportKind NoKind = ReportKind::MealDays;

// In the order the words are compared; the comparison is case-sensitive.
const Word Words[] = {
    {"Personal_Data_Cur", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::Builtin, "",
     BuiltinReport::PersonalData},
    {"Personal_Data_All", "", Prepare::None, Setup::None, NoKind, "", Then::Builtin, "", BuiltinReport::PersonalData},
    {"Personal_Calcs_Cur", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::Builtin, "",
     BuiltinReport::PersonalCalculations},
    {"Personal_Calcs_All", "", Prepare::None, Setup::None, NoKind, "", Then::Builtin, "",
     BuiltinReport::PersonalCalculations},
    {"Nutritional_Goals_Cur", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::Builtin, "",
     BuiltinReport::NutritionalGoals},
    {"Nutritional_Goals_All", "", Prepare::None, Setup::None, NoKind, "", Then::Builtin, "",
     BuiltinReport::NutritionalGoals},
    {"meal_list_by_day", "pd", Prepare::PersonFilter, Setup::DayPreset, ReportKind::MealDays, "", Then::Template,
     "Meal List by Day"},
    {"Meal_Days_Short_Cur", "pd", Prepare::PersonFilter, Setup::DayPreset, ReportKind::MealDays, "", Then::Template,
     "Meal Days Short"},
    // The person is sent too, but the meal row alone decides.
    {"Meal_Food_All_Nuts", "pr", Prepare::MealRow, Setup::None, NoKind, "Meals_DB", Then::Template,
     "Meal_Food_All_Nuts Production"},
    {"mealchart1_cur", "pd", Prepare::PersonFilter, Setup::DayPreset, ReportKind::MealDays, "", Then::Builtin, "",
     BuiltinReport::MealDayCalories},
    {"meal_days_pral", "pd", Prepare::PersonFilter, Setup::DayPreset, ReportKind::MealDaysPral, "", Then::Template,
     "Meal Days PRAL Production"},
    {"Pictures_Cur", "p", Prepare::PersonRange, Setup::None, NoKind, "Person_DB", Then::Template,
     "Pictures Production"},
    {"Pictures_All", "", Prepare::None, Setup::None, NoKind, "Person_DB", Then::Template, "Pictures Production"},
    {"Meal_Day_Totals_Cur", "pd", Prepare::PersonFilter, Setup::DayPreset, ReportKind::MealDays, "", Then::Template,
     "Meal_Days_Totals_more"},
    {"Meal_Day_Totals_With_Weights_Cur", "p", Prepare::PersonFilter, Setup::DateRange, ReportKind::MealDays, "",
     Then::Builtin, "", BuiltinReport::MealDayTotalsWithWeights},
    {"Recipe_Short_Cur", "k", Prepare::Recipe, Setup::None, NoKind, "Recipe_DB", Then::Template,
     "Recipe_Short_Form Production"},
    {"Recipe_32_nuts", "k", Prepare::Recipe, Setup::None, NoKind, "Recipe_DB", Then::Template,
     "Recipes_32_nuts Production"},
    {"Recipes_Full_Nutrition", "k", Prepare::Recipe, Setup::None, NoKind, "Recipe_DB", Then::Template,
     "Recipes_Full_Nutrition Production"},
    {"Weights", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::Weights, "Person_DB", Then::Template,
     "Weights Production"},
    {"Ketosis", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::Ketosis, "Person_DB", Then::Template,
     "Ketosis Production"},
    {"Measurements", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::Measurements, "Person_DB",
     Then::Template, "Measurements Production"},
    {"BloodPressure", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::BloodPressure, "Person_DB",
     Then::Template, "BloodPressure Production"},
    {"Cholesterol", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::Cholesterol, "Person_DB",
     Then::Template, "Cholesterol Production"},
    {"Exercise", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::Exercise, "Person_DB", Then::Template,
     "Exercise Production"},
    {"Glucose", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::Glucose, "Person_DB", Then::Template,
     "Glucose Production"},
    {"Medications", "p", Prepare::PersonFilter, Setup::RangePreset, ReportKind::Medications, "Person_DB",
     Then::Template, "Medications Production"},
    {"Favs_By_Food_List", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::Template,
     "Favorites_By_Food Production"},
    {"Favs_By_Food_Group_List", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::MenuItem,
     "FavoritesSortedbyFoodGroup1"},
    {"Favs_By_Food_Some_Nuts", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::MenuItem,
     "FavoritesSortedbyFoodsomenutrients1"},
    {"Favs_By_Food_Group_Some_Nuts", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::MenuItem,
     "FavoritesSortedbyFoodGroupsomenutrients1"},
    {"Favs_All_Persons_All_Nuts", "", Prepare::None, Setup::None, NoKind, "", Then::Template,
     "Favorites_by_person_all_nutrients Production"},
    {"Favorites_All_Nuts", "f", Prepare::Favorite, Setup::None, NoKind, "Favorites_DB", Then::Template,
     "Favorites_All_Nuts Production"},
    {"Favorites_PRAL", "p", Prepare::PersonRange, Setup::None, NoKind, "", Then::MenuItem,
     "FavoritesPotentialRenalAclidLoad1"},
    {"ShoppingList_Cur", "l", Prepare::ShoppingList, Setup::None, NoKind, "ShopList_DB", Then::Template,
     "Shopping_List Production"},
    {"ShoppingList_All", "", Prepare::None, Setup::None, NoKind, "ShopList_DB", Then::Template,
     "Shopping_List Production"},
    {"FoodDB_by_food", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem, "FoodDatabasebyFood1"},
    {"FoodDB_by_food_group", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem, "FoodDatabasebyFoodGroup1"},
    {"FoodDB_by_food_group_some_nuts", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem,
     "FoodDatabaseSortedbyFoodGroupsomenutrients1"},
    {"FoodDB_by_food_some_nuts", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem,
     "FoodDatabaseSortedbyFoodsomenutrients1"},
    {"Food_DB_Cur_Food_All_Nuts", "c", Prepare::Food, Setup::None, NoKind, "", Then::Template,
     "Food_DB_Current_Food_All_Nuts Production"},
    {"Food_DB_All", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem, "FoodDBAllNutrientsbigreport1"},
    {"Food_DB_PRAL", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem, "FoodDBPotentialRenalAcidLoad1"},
    {"vitalog", "p", Prepare::PersonFilter, Setup::Vitalog, NoKind, "", Then::MenuItem, ""},
    {"Percent_Daily_Values", "", Prepare::None, Setup::None, NoKind, "", Then::Template,
     "Percent Daily Values Production"},
    {"Diabetic", "p", Prepare::CurrentPerson, Setup::None, NoKind, "", Then::MenuItem, "MealsMedsandGlucose1"},
    {"Daily_Values_Plans", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem, "DailyValuesPlans1"},
    {"DRI_Plans", "", Prepare::None, Setup::None, NoKind, "", Then::MenuItem, "DRIPlansDietaryReferenceIntakes1"},
    {"netcalories", "p", Prepare::PersonFilter, Setup::None, NoKind, "", Then::MenuItem, "NetCalories1"},
    {"nutrientaverages", "p", Prepare::PersonFilter, Setup::None, NoKind, "", Then::MenuItem, "MealDaysAverages1"},
};

// The arguments as the word uses them: its keys as numbers, or the list's name.
struct Arguments {
    std::vector<qint64> keys;
    QString listName;
};

// The text of an argument as a message shows it: a long one is cut, so that a message box stays one.
QString shownArgument(const QString& text) {
    constexpr int Longest = 60;
    return text.size() <= Longest ? text : text.left(Longest) + QStringLiteral("...");
}

// The word's arguments, or the message that refuses them.
std::optional<Arguments> readArguments(const Word& word, const QStringList& arguments, QString* refusal) {
    const QString name = QString::fromLatin1(word.word);
    Arguments read;
    const QString kinds = QString::fromLatin1(word.arguments);
    for (int i = 0; i < kinds.size(); ++i) {
        // Arguments beyond those the word takes are left alone: the main program sends a person
        // with words that do not use one.
        const QString text = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (text.isEmpty()) {
            *refusal = QStringLiteral("Cannot print the report \"%1\": a key is missing.").arg(name);
            return std::nullopt;
        }
        if (kinds[i] == u'l') {
            read.listName = text;
            continue;
        }
        if (!isReportKey(text)) {
            *refusal = QStringLiteral("Cannot print the report \"%1\": \"%2\" is not a valid key.")
                           .arg(name, shownArgument(text));
            return std::nullopt;
        }
        read.keys.push_back(text.toLongLong());
    }
    return read;
}

// A person's key as the setup dialogs hold it; a key past their range is no person's.
std::optional<int> personKey(qint64 key) {
    if (key > std::numeric_limits<int>::max()) return std::nullopt;
    return int(key);
}

void reopenOn(db::Table& table, const QString& index) {
    table.close();
    table.setIndexName(index);
    table.open();
}

// One row (or one list) of a table, by the index whose first column holds its key. A table that
// follows a master lets go of it, so that the row shows whatever row the master stands on.
void rangeTo(db::Table& table, const QString& index, const QVariant& key) {
    reopenOn(table, index);
    table.setMasterLinkEnabled(false);
    table.setRange({key});
}

void prepare(const Word& word, const Arguments& args, ReportDataModule& dm) {
    switch (word.prepare) {
    case Prepare::None: break;
    case Prepare::PersonRange:
        reopenOn(dm.Person_Tbl, QStringLiteral("IDX_KEY"));
        dm.Person_Tbl.setRange({args.keys[0]});
        break;
    case Prepare::PersonFilter:
        reopenOn(dm.Person_Tbl, QStringLiteral("IDX_KEY"));
        dm.filterToPerson(args.keys[0]);
        break;
    case Prepare::CurrentPerson: dm.state.CurrentPersonKey = personKey(args.keys[0]).value_or(-1); break;
    case Prepare::MealRow: rangeTo(dm.Meals_tbl, QStringLiteral("KEY_AUTOINC"), args.keys[1]); break;
    case Prepare::Recipe: rangeTo(dm.Recipe_tbl, QStringLiteral("KEY"), args.keys[0]); break;
    case Prepare::Favorite: rangeTo(dm.Favorites_Tbl, QStringLiteral("KEY"), args.keys[0]); break;
    case Prepare::Food: rangeTo(dm.CanUsda_tbl, QStringLiteral("IDX_KEY"), args.keys[0]); break;
    case Prepare::ShoppingList:
        rangeTo(dm.ShopList_Tbl, QStringLiteral("PERSON_FOOD_AMT_UNT"), args.listName);
        break;
    }
}

// The date range dialog as the word opens it; false when it was cancelled.
bool askRange(const Word& word, const Arguments& args, ReportDataModule& dm, QWidget* parent) {
    SetupRequest request;
    request.personCaption = QStringLiteral("Current Person is:");
    if (word.setup == Setup::DayPreset) {
        // The person's own days only: the day of another person is not found.
        if (dm.PersonDays_tbl.locate(QStringLiteral("AutoIncKey"), args.keys[1])) {
            const QDate day = dm.PersonDays_tbl.fieldByName(QStringLiteral("Day")).asDate();
            request.presetDates = DaySpan{day, day};
        }
    } else if (word.setup == Setup::RangePreset) {
        const std::optional<int> person = personKey(args.keys[0]);
        std::optional<DaySpan> days;
        if (person) days = dm.personDaySpan(*rangedTables(dm, word.kind).front(), *person);
        const QDate today = QDate::currentDate();
        request.presetDates = days.value_or(DaySpan{today.addDays(-7), today});
    }
    return askDateRange(dm, word.kind, request, parent);
}

// What a word prepares, and what its dialog and report switch on, put back as the word found it once
// the word is done. A report that fails leaves the window open for the user, and a person, a day
// or a key the word held on to would silently narrow every later report.
class WordScope {
public:
    WordScope(ReportingWindow& window, ReportDataModule& dm) : window_(window), dm_(dm) {
        for (db::Table* table : {&dm.Person_Tbl, &dm.Meals_tbl, &dm.Recipe_tbl, &dm.Favorites_Tbl,
                                 &dm.CanUsda_tbl, &dm.ShopList_Tbl})
            tables_.push_back(stateOf(*table));
        for (db::Table* table : dm.dateFilteredTables())
            tables_.push_back(stateOf(*table));
        currentPersonKey_ = dm.state.CurrentPersonKey;
        pipeline_ = window.myReport().pipeline();
    }
    ~WordScope() {
        // Each table on its own: one that cannot be put back does not keep the others narrowed.
        for (const TableState& state : tables_) {
            try {
                restore(state);
            } catch (const std::exception&) {
            }
        }
        dm_.state.CurrentPersonKey = currentPersonKey_;
        window_.myReport().setPipeline(pipeline_);
    }
    WordScope(const WordScope&) = delete;
    WordScope& operator=(const WordScope&) = delete;

private:
    struct TableState {
        db::Table* table;
        QString index;
        bool ownRange; // a range of its own, not its master link's
        bool linked;
        db::Filter filter;
        bool filtered;
    };

    static bool hasOwnRange(const db::Table& table) {
        return table.hasRange() && !(table.master() && table.masterLinkEnabled());
    }

    static TableState stateOf(db::Table& table) {
        return {
            .table = &table,
            .index = table.indexName(),
            .ownRange = hasOwnRange(table),
            .linked = table.masterLinkEnabled(),
            .filter = table.filter(),
            .filtered = table.filtered(),
        };
    }

    void restore(const TableState& was) {
        db::Table& table = *was.table;
        if (!table.active()) return;
        // A range the word set goes; a master link it dropped comes back and sets the link's own.
        if (!was.ownRange && hasOwnRange(table)) table.cancelRange();
        if (table.indexName() != was.index) reopenOn(table, was.index);
        table.setMasterLinkEnabled(was.linked);
        if (!table.filtered() && !was.filtered) return;
        if (&table == &dm_.Person_Tbl && !was.filtered) {
            dm_.showEveryPerson();
            return;
        }
        table.setFiltered(false);
        table.setFilter(was.filter);
        table.setFiltered(was.filtered);
    }

    ReportingWindow& window_;
    ReportDataModule& dm_;
    std::vector<TableState> tables_;
    int currentPersonKey_ = -1;
    QString pipeline_;
};

} // namespace

bool isReportKey(const QString& argument) {
    if (argument.isEmpty() || argument.size() > 18) return false;
    for (const QChar c : argument)
        if (c < u'0' || c > u'9') return false;
    return true;
}

void runReportWord(ReportingWindow& window, ReportDataModule& dm, const QStringList& arguments,
                   const std::function<void()>& endProgram) {
    if (arguments.isEmpty()) return;
    const Word* word = nullptr;
    for (const Word& w : Words)
        if (arguments[0] == QLatin1String(w.word)) {
            word = &w;
            break;
        }
    if (!word) return;

    QString refusal;
    const std::optional<Arguments> args = readArguments(*word, arguments, &refusal);
    if (!args) {
        window.setStatusText(refusal);
        pelmo::ui::Dialogs::instance().error(refusal);
        return;
    }
    const WordScope undo(window, dm);
    prepare(*word, *args, dm);
    switch (word->setup) {
    case Setup::None: break;
    case Setup::DayPreset:
    case Setup::RangePreset:
    case Setup::DateRange:
        if (!askRange(*word, *args, dm, &window)) {
            endProgram();
            return;
        }
        break;
    case Setup::Vitalog:
        window.runVitalogReport({});
        endProgram();
        return;
    }
    if (*word->pipeline) window.myReport().setPipeline(QString::fromLatin1(word->pipeline));
    const QString report = QString::fromLatin1(word->report);
    switch (word->then) {
    case Then::Template: window.printTemplate(report); break;
    case Then::Builtin: window.runBuiltinReport(word->builtin); break;
    // A handler with a setup of its own ends the program whether it was confirmed or cancelled.
    case Then::MenuItem: window.runMenuCommand(report); break;
    }
    endProgram();
}

} // namespace pelmo::reports
