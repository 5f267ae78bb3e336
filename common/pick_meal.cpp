/*
 * Adds a food, a favorite, a recipe serving or every ingredient of a recipe to the current
 * person's day as new Meals rows. PickMealDialog fills its meal list from MealName and its
 * defaults from the current Meals row each time the program shows it. OK passes the chosen meal,
 * time and quick-recalc panel to addToMeal. addToMeal refuses, with a message, when there is no
 * person or day, the amount is not positive, the meal name is a placeholder or totals name, the
 * servings are bad, or the same food is already in that meal at that time. Otherwise it inserts
 * and posts each row inside one BulkMealChange and counts the rows that were posted.
 */
#include "common/pick_meal.h"

#include "common/meal_day_window.h"
#include "datamodule/bulk_meal_change.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/nutrient_rows.h"
#include "nutrition/derived.h"
#include "nutrition/scaling.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/inform.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QValidator>
#include <cmath>

namespace pelmo::common {

namespace {

// prepareToShow writes the same literal when there are no meal names, and mealNameRefusal treats
// it as no meal picked.
const QString PlaceholderMeal = QStringLiteral("Enter Meal Name!");

const QString NoPersonMessage = QStringLiteral(
    "There are no persons in the people database! \rBefore you can add a food to a day, you must have at "
    "least\rone person in the people database to whom you can add days.\rThen, you must add at least one "
    "day to that person. \rAfter you add a blank day for that person (Sun button on main window) \ryou can "
    "proceed with adding foods to meals for that day. \rIf you can't see the Sun button on the main window, "
    "you need to\radd a person first. The button will appear after you add at least\rone person.");

const QString NoDayMessage = QStringLiteral(
    "There is no day to add this food to. To add a day first, do this: \r1) Close the Foods Database that "
    "you are in (Favs or Foods). \r2) Click on the \"New Day\" button (sun)\r3) Pick the person and the day "
    "and add the record.\r4) Open the Foods database and try again.");

const QString SameEntryMessage = QStringLiteral(
    "There is already an entry which is the same \rtype of food as this one in this meal.\rYou can only have "
    "one food type entry per\r meal per time. If you require a different \ramount of this food, then use the "
    "Recalc Box \ron the main meals screen. ");

const QString ZeroAmountMessage = QStringLiteral(
    "ERROR The food's AMOUNT cannot be zero. Try increasing the Amount in the Quick Recalc boxes in the "
    "foods database window.");

// Comparison ignores letter case, so "day totals" matches "DAY TOTALS".
bool isOneOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A row left half-written by an error must not be posted by the next move of Meals.
struct CancelPendingInsert {
    db::DataSet& meals;
    // Declared after the BulkMealChange in addToMeal, so it is destroyed before that object on
    // every return path.
    ~CancelPendingInsert() { db::cancelQuietly(meals); }
};

// What is said when the row Meals is inserting cannot be posted: the food's name and the reason.
ui::RowFailure mealRowFailure(const db::DataSet& meals) {
    // The food name is read when this is called, and finishRow calls it only after the Food column
    // has been set.
    return {.text = QStringLiteral("ERROR Could not add ") + meals.fieldByName(col::Food).asString() +
                    QStringLiteral(" to the Meals table."),
            .withReason = true,
            .abortFails = true};
}

void setColumn(db::DataSet& ds, const QString& column, const QVariant& value) {
    ds.fieldByName(column).setValue(value);
}

void copyColumns(const db::DataSet& from, db::DataSet& to, std::initializer_list<QLatin1String> columns) {
    for (QLatin1String column : columns)
        setColumn(to, column, from.fieldByName(column).value());
}

// The source's nutrient block (Grams_g on, nulls skipped) into the row Meals is inserting, at the
// factor; a column that fails is said with `errorSuffix` and the copy goes on.
void copyScaledNutrients(const db::DataSet& source, db::DataSet& meals, double factor,
                         const QString& errorSuffix = {}) {
    copyNutrients(source, meals,
                  {.scaled = nutrition::CopyIntoMealRow, .factor = factor, .suffix = errorSuffix});
}

} // namespace

QString servingsRefusal(const QVariant& servings) {
    const double count = servings.toDouble();
    if (servings.isNull() || count == 0) return NoServingsMessage;
    if (count > 0 && std::isfinite(count)) return {};
    return QStringLiteral("The Number of Servings field is less than zero.\rYou must input a number of servings "
                          "greater than zero before adding this recipe to a meal.");
}

QString mealNameRefusal(const QString& meal) {
    const QString name = meal.trimmed();
    // The name is trimmed first, so "  " counts as empty, and "  goals " is refused and quoted as
    // "goals".
    if (name.isEmpty() || name == PlaceholderMeal) return QStringLiteral("Please pick a meal name first.");
    if (isOneOf(name, {"DAY TOTALS", "GOALS"}))
        return QStringLiteral("\"") + name +
               QStringLiteral("\" is the name of a totals row and cannot be used as a meal name.");
    return {};
}

bool hasSameMealEntry(db::DataSet& meals, const QDate& day, const QString& meal, const QTime& time,
                      const QString& food) {
    // Times are compared to the second, so milliseconds never make two entries differ.
    const auto toSecond = [](const QTime& t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); };
    const db::Field& dayField = meals.fieldByName(col::Day);
    const db::Field& mealField = meals.fieldByName(col::Meal);
    const db::Field& timeField = meals.fieldByName(col::Time);
    const db::Field& foodField = meals.fieldByName(col::Food);
    // The loop moves the Meals cursor and leaves it past the last row, before addToMeal inserts.
    for (meals.first(); !meals.eof(); meals.next()) {
        // The meal must match exactly and the food only ignoring case. Rows with a null time never
        // match.
        if (dayField.asDate() == day && mealField.asString() == meal && !timeField.isNull() &&
            toSecond(timeField.asDateTime().time()) == toSecond(time) &&
            foodField.asString().compare(food, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

MealAddResult addToMeal(DataModule& data, const MealAddition& addition) {
    using Outcome = MealAddResult::Outcome;
    MealAddResult result;
    db::DataSet& meals = data.Meals;
    const MealSource source = addition.source;
    const bool fromFoodWindow = source == MealSource::FoodDB || source == MealSource::Favorites;
    const bool fromRecipe = source == MealSource::Recipe || source == MealSource::RecipeAll;

    // The checks run in this order, so only the first problem found is reported.
    if (data.PersonDB.isEmpty()) {
        ui::inform(NoPersonMessage);
        return result;
    }
    if (data.PersonDay.isEmpty()) {
        ui::inform(NoDayMessage);
        return result;
    }
    // An amount of none or less would add a row that takes from the day's totals.
    if (fromFoodWindow &&
        (!addition.panel || addition.panel->baseAmount() == 0 || !(addition.panel->amount() > 0))) {
        ui::inform(ZeroAmountMessage);
        return result;
    }
    if (const QString refusal = mealNameRefusal(addition.meal); !refusal.isEmpty()) {
        ui::inform(refusal);
        return result;
    }
    // The servings field is read for every source but checked only for the recipe sources.
    const db::Field& servings = data.Recipe.fieldByName(col::Servings);
    if (fromRecipe) {
        if (const QString refusal = servingsRefusal(servings.value()); !refusal.isEmpty()) {
            ui::inform(refusal);
            return result;
        }
    }

    // The day's totals and meal chart follow once, when a row was added.
    mealday::BulkMealChange change(data, {data.RecipeDet, data.Meals});
    CancelPendingInsert pending{meals};
    const QDate day = data.PersonDay.fieldByName(col::Day).asDate();
    const QVariant person = data.PersonDay.fieldByName(col::Person).value();
    // The time is rebuilt from hours, minutes and seconds, which drops the edit's milliseconds.
    const QTime time(addition.time.hour(), addition.time.minute(), addition.time.second());

    // A new row of the current day; the data module's events fill the day's columns and derive the
    // computed nutrients when it is posted.
    auto beginRow = [&] {
        meals.insert();
        setColumn(meals, col::Meal, addition.meal);
        // The stored time is a UTC date-time on the current day, and hasSameMealEntry reads only
        // its time part back.
        setColumn(meals, col::Time, QDateTime(day, time, Qt::UTC));
    };
    auto finishRow = [&] {
        setColumn(meals, col::Day, day);
        setColumn(meals, col::Person, person);
        if (ui::writeRowOrSay(meals, {}, mealRowFailure(meals)) == db::RowOutcome::Written)
            ++result.rowsAdded;
    };

    int attempts = 0;
    if (fromFoodWindow) {
        const db::DataSet& food =
            source == MealSource::FoodDB ? static_cast<db::DataSet&>(data.canusda) : data.Favorites;
        const QString name = food.fieldByName(col::Food).asString();
        if (hasSameMealEntry(meals, day, addition.meal, time, name)) {
            ui::inform(SameEntryMessage);
            return result;
        }
        const QuickRecalcPanel& panel = *addition.panel;
        beginRow();
        // baseAmount is known not to be zero here. Example: an amount of 150 against a base of 100
        // scales every nutrient by 1.5.
        copyScaledNutrients(food, meals, panel.amount() / panel.baseAmount());
        copyColumns(food, meals, {col::Source, col::Food_Code, col::Food_Group, col::Food});
        setColumn(meals, col::Unit, panel.unit());
        setColumn(meals, col::Amount, panel.amount());
        setColumn(meals, col::Protein_g, panel.protein());
        setColumn(meals, col::Fat_Total_Lipids_g, panel.fat());
        setColumn(meals, col::Carbohydrates_g, panel.carbohydrate());
        ++attempts;
        finishRow();
    } else if (source == MealSource::Recipe) {
        const db::DataSet& recipe = data.Recipe;
        beginRow();
        // One serving: with 4 servings every recipe nutrient is multiplied by 0.25, and Amount is
        // set to 1.
        copyScaledNutrients(recipe, meals, 1.0 / servings.asFloat(),
                            QStringLiteral(" in Recipe Header add."));
        setColumn(meals, col::Source, QStringLiteral("Recipe 14.6"));
        setColumn(meals, col::Food,
                  QStringLiteral("Recipe: ") + recipe.fieldByName(col::Recipe_Name).asString());
        setColumn(meals, col::Unit, QStringLiteral("Serving(s)"));
        setColumn(meals, col::Amount, 1.0);
        const std::optional<double> index = nutrition::recipeGlycemicIndex(rowNutrients(recipe));
        // The column is set to null when recipeGlycemicIndex returns no value.
        setColumn(meals, col::Glycemic_Index, index ? QVariant(*index) : QVariant());
        ++attempts;
        finishRow();
    } else if (source == MealSource::RecipeAll) {
        db::DataSet& ingredients = data.RecipeDet;
        const double count = servings.asFloat();
        for (ingredients.first(); !ingredients.eof(); ingredients.next()) {
            beginRow();
            copyScaledNutrients(ingredients, meals, 1.0 / count,
                                QStringLiteral(" in add all ingredients to meal."));
            copyColumns(ingredients, meals,
                        {col::Food, col::Unit, col::Source, col::Food_Code, col::Food_Group});
            const db::Field& amount = ingredients.fieldByName(col::Amount);
            // Each ingredient's amount is divided by the servings as well. Example: 200 with 4
            // servings becomes 50, and a null amount stays null.
            setColumn(meals, col::Amount, amount.isNull() ? QVariant() : QVariant(amount.asFloat() / count));
            ++attempts;
            finishRow();
        }
    }
    // A recipe with no ingredients gives 0 rows against 0 attempts and counts as Completed.
    if (result.rowsAdded == attempts)
        result.outcome = Outcome::Completed;
    else if (result.rowsAdded > 0)
        result.outcome = Outcome::Partial;
    else
        result.outcome = Outcome::Failed;
    change.finish();
    return result;
}

} // namespace pelmo::common

namespace {

QStringList listedNames(const QComboBox* combo) {
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

// A typed meal name as the list spells it: the listed name it equals in any letter case, or else the
// first listed name it begins. Meals are told apart by their exact spelling (the totals rows, the
// duplicate test), so "2 lunch" or a bare "2 Lu" must not start a meal of its own. A text the
// program set (the placeholder, or a meal no longer listed) stays as it is.
QString listedMealName(const QStringList& listed, const QString& text) {
    // Exact matches are tried before prefixes, so with "Tea" and "Tea Time" both listed, "tea"
    // becomes "Tea" rather than "Tea Time".
    if (text.isEmpty()) return text;
    for (const QString& name : listed)
        if (name.compare(text, Qt::CaseInsensitive) == 0) return name;
    for (const QString& name : listed)
        if (name.startsWith(text, Qt::CaseInsensitive)) return name;
    return text;
}

// Typing is limited to the listed meal names; the program may still show another text (the
// placeholder, or a meal no longer listed).
class ListedNamesValidator : public QValidator {
public:
    explicit ListedNamesValidator(QComboBox* combo) : QValidator(combo), combo_(combo) {}
    // Empty text and a prefix of a listed name are Intermediate, so typing can go on. Any other
    // text is Invalid, and the line edit rejects that keystroke.
    State validate(QString& input, int& /*pos*/) const override {
        if (input.isEmpty()) return Intermediate;
        const QStringList listed = listedNames(combo_);
        for (const QString& item : listed)
            if (item.compare(input, Qt::CaseInsensitive) == 0) return Acceptable;
        for (const QString& item : listed)
            if (item.startsWith(input, Qt::CaseInsensitive)) return Intermediate;
        return Invalid;
    }
    // The line edit calls this when editing ends on Intermediate text, turning a prefix such as "2
    // Lu" into the full listed name.
    void fixup(QString& input) const override { input = listedMealName(listedNames(combo_), input); }

private:
    QComboBox* combo_;
};

} // namespace

PickMealDialog::PickMealDialog(DataModule& data, const pelmo::common::MealDayHost* mainWindow,
                               QWidget* parent)
    : QDialog(parent), data_(data), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Pick Meal and Time"));

    instructionsLabel = pelmo::ui::newLabel(
        this, "Label3", QStringLiteral("Please pick a meal and time to add this food to.\nThen, click OK."));
    forLabel = pelmo::ui::newLabel(this, "Label5", QStringLiteral("For:"));
    dayLabel = pelmo::ui::newLabel(this, "DBText1");
    addingLabel = pelmo::ui::newLabel(this, "Label6", QStringLiteral("Adding this food:"));
    foodLabel = pelmo::ui::newLabel(this, "Label7");
    foodLabel->setWordWrap(true);
    mealCaption = pelmo::ui::newLabel(this, "Label1", QStringLiteral("Pick Meal Name here"));
    timeCaption = pelmo::ui::newLabel(this, "Label2", QStringLiteral("Set Time here"));

    mealBox = new QComboBox(this);
    mealBox->setObjectName(QStringLiteral("cxComboBox1"));
    mealBox->setEditable(true);
    // NoInsert keeps typed names out of the list, which therefore holds only MealName's meals.
    mealBox->setInsertPolicy(QComboBox::NoInsert);
    mealBox->setMaxVisibleItems(12);
    mealBox->lineEdit()->setMaxLength(20);
    mealBox->setValidator(new ListedNamesValidator(mealBox));
    mealCaption->setBuddy(mealBox);

    timeEdit = new QTimeEdit(this);
    timeEdit->setObjectName(QStringLiteral("cxTimeEdit1"));
    timeEdit->setWrapping(true);
    timeCaption->setBuddy(timeEdit);
    // The dialog starts in a 12-hour format without seconds. prepareToShow switches it to the meal
    // grid's clock when a main window was given.
    setTimeFormat(false, false);

    okButton = pelmo::ui::newButton(this, "cxButton2", QStringLiteral("&OK"));
    cancelButton = pelmo::ui::newButton(this, "cxButton1", QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);
    helpButton = pelmo::ui::newButton(this, "cxButton9", QStringLiteral("&Help"));
    okButton->setDefault(true); // Enter in the meal name or the time accepts

    auto* grid = new QGridLayout;
    grid->addWidget(forLabel, 0, 0);
    grid->addWidget(dayLabel, 0, 1);
    grid->addWidget(addingLabel, 1, 0);
    grid->addWidget(foodLabel, 1, 1);
    grid->addWidget(mealCaption, 2, 0);
    grid->addWidget(mealBox, 2, 1);
    grid->addWidget(timeCaption, 3, 0);
    grid->addWidget(timeEdit, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instructionsLabel);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &PickMealDialog::acceptMealAndTime));
    connect(cancelButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PickMealDialog::cancelPick));
    connect(helpButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &PickMealDialog::showHelp));

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146mealpick.ini")));
}

void PickMealDialog::setTimeFormat(bool use24Hour, bool showSeconds) {
    // Examples: 24-hour with seconds gives "HH:mm:ss", and 12-hour without seconds gives "hh:mm
    // AP".
    QString format = use24Hour ? QStringLiteral("HH:mm") : QStringLiteral("hh:mm");
    if (showSeconds) format += QStringLiteral(":ss");
    if (!use24Hour) format += QStringLiteral(" AP");
    timeEdit->setDisplayFormat(format);
}

void PickMealDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows started by the program run prepareToShow, so a show sent by the window system
    // does not reset the meal and time.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

const pelmo::common::QuickRecalcPanel* PickMealDialog::panelFor(pelmo::common::MealSource source) const {
    using pelmo::common::MealSource;
    if (source == MealSource::FoodDB) return FoodDBPanel;
    if (source == MealSource::Favorites) return FavoritesPanel;
    // The recipe sources get null, which addToMeal reads only for the two food windows.
    return nullptr;
}

void PickMealDialog::prepareToShow() {
    using pelmo::common::MealSource;
    DataModule& data = data_;
    auto text = [&](db::DataSet& ds, QLatin1String column) { return ds.fieldByName(column).asString(); };
    switch (source_) {
    case MealSource::FoodDB:
        foodLabel->setText(text(data.canusda, pelmo::col::Food));
        break;
    case MealSource::Favorites:
        foodLabel->setText(text(data.Favorites, pelmo::col::Food));
        break;
    case MealSource::Recipe:
        foodLabel->setText(text(data.Recipe, pelmo::col::Recipe_Name));
        break;
    case MealSource::RecipeAll:
        foodLabel->setText(text(data.Recipe, pelmo::col::Recipe_Name) + QStringLiteral(" all ingredients"));
        break;
    }
    dayLabel->setText(text(data.PersonDay, pelmo::col::Person));

    mealBox->clear();
    QStringList names;
    {
        // MealName is walked under a ControlsGuard and then returned to its first row.
        db::ControlsGuard still(data.MealName);
        for (data.MealName.first(); !data.MealName.eof(); data.MealName.next())
            names << text(data.MealName, pelmo::col::Meal);
        data.MealName.first();
    }
    if (names.isEmpty())
        pelmo::ui::Dialogs::instance().information(QStringLiteral(
            "Please enter some meal names in the meal table.\rSelect \"Meals\" and then \"Meal Names\" from "
            "the main menu.\rAdd some meal names like \"1 Breakfast\" and \"2 Lunch\" etc.\rAfter that, you "
            "will be able to pick meal names from \rthe dropdown lists."));
    // Taken before sorting, so the default meal is the table's first row. Example: with "2 Lunch"
    // stored before "1 Breakfast", the box shows "2 Lunch" while the list starts with "1
    // Breakfast".
    const QString firstName = names.value(0);
    names.sort(Qt::CaseInsensitive);
    mealBox->addItems(names);

    // The meal and time come from the current Meals row when Meals has rows. Otherwise the first
    // meal at 7:00 is used, or the placeholder with the time left as it was.
    if (data.Meals.isEmpty()) {
        if (names.isEmpty()) {
            mealBox->setEditText(QStringLiteral("Enter Meal Name!"));
        } else {
            mealBox->setEditText(firstName);
            timeEdit->setTime(QTime(7, 0));
        }
    } else {
        mealBox->setEditText(text(data.Meals, pelmo::col::Meal));
        timeEdit->setTime(data.Meals.fieldByName(pelmo::col::Time).asDateTime().time());
    }
    // Times read as the meal grid shows them.
    if (mainWindow_) setTimeFormat(mainWindow_->mealTimesIn24Hours(), mainWindow_->mealTimesShowSeconds());
    // A long food name wraps onto more lines than the stored size holds: the dialog grows to show it.
    pelmo::ui::fitToContents(this);
}

void PickMealDialog::acceptMealAndTime() {
    pelmo::common::MealAddition addition;
    addition.source = source_;
    // The text is matched to the list again here, because OK can be clicked while the box still
    // holds an unfixed prefix.
    addition.meal = listedMealName(listedNames(mealBox), mealBox->currentText());
    addition.time = timeEdit->time();
    addition.panel = panelFor(addition.source);
    // The dialog closes only when the result reports changed meals; a refusal or a failed post
    // leaves it open so the user can change the choice.
    if (pelmo::common::addToMeal(data_, addition).changedMeals()) accept();
}

void PickMealDialog::cancelPick() {
    reject();
}

void PickMealDialog::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("PickMealandTime"));
}
