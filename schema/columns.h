#pragma once
#include <QLatin1String>

// The column and index names the code looks up, each written once. Names are matched ignoring case,
// so one constant serves every table that has the column. A test checks each against the schema.
// clang-format off
#define PELMO_COLUMN_NAMES(X) \
    X(ActualWeight) X(Address1) X(Address2) X(AlternatePhone) X(Amount) X(AutoInc) X(AutoIncKey) \
    X(BirthDate) X(BloodPress) X(BodyFrameType) X(Buttocks) \
    X(Calories_Burned) X(Calories_kcal) X(Carbohydrate_Calories) X(Carbohydrates_g) X(Carbohydrates_Percent) \
    X(Category) X(Chest) X(Cholesterol) X(City) X(Country) \
    X(DailyValue) X(Date) X(Day) X(Description) X(Doctor) X(DoctorEmail) X(DoctorPhone) X(DRI_Max_Value) \
    X(DRI_Value) \
    X(EmailAddress) X(Exercise) \
    X(Fat_Calories) X(Fat_Total_Lipids_g) X(Fat_Total_Lipids_percent) X(Fibre_Total_Diet_g) X(Field_Name) \
    X(filetype) X(Food) X(Food_Code) X(Food_Group) X(From_Age) \
    X(Gender) X(Glycemic_Index) X(Glycemic_Load) X(GoalPlan) X(GoalPlanAmount) X(GoalWeight) X(Grams) \
    X(Grams_g) \
    X(Height) \
    X(Key) X(Key_Autoinc) X(KeyIngredient) \
    X(level1) X(Level2) X(Level3) X(Level4) X(Level5) X(Lower_Abdomen) \
    X(MasterKey) X(Meal) X(Measure) X(Measurements) X(Medical_Condition) X(MedicalConditions) X(Medications) \
    X(METS) \
    X(Nationality) X(Neck) X(Notes) X(Number) X(Nutrient) \
    X(Occupation) \
    X(PercentCarbs) X(PercentFat) X(PercentProtein) X(PerDayKey) X(Person) X(PersonKey) X(PersonName) \
    X(PhoneNumber) X(Plan_Name) X(Pot_Renal_Acid_Load) X(Preferred_Measure) X(Protein_Calories) X(Protein_g) \
    X(Protein_Percent) \
    X(Recipe_Name) X(Right_Bicep) X(Right_Calf) X(Right_Forearm) X(Right_Thigh) X(Right_Wrist) \
    X(Servings) X(Sex) X(Sleeping) X(Sort_Order) X(sortKey) X(Source) \
    X(Time) X(To_Age) \
    X(Unit) \
    X(Waist) X(Web_Link) X(WebLink)
// Names that are no identifiers: X(constant, column name).
#define PELMO_SPELLED_COLUMN_NAMES(X) \
    X(ActivityLevel, "Activity-Level") X(PostalZip, "Postal/Zip") X(ProvinceState, "Province/State")
// clang-format on

namespace pelmo::col {
#define PELMO_COLUMN_NAME(name) inline constexpr QLatin1String name{#name};
PELMO_COLUMN_NAMES(PELMO_COLUMN_NAME)
#undef PELMO_COLUMN_NAME
#define PELMO_SPELLED_COLUMN_NAME(name, spelling) inline constexpr QLatin1String name{spelling};
PELMO_SPELLED_COLUMN_NAMES(PELMO_SPELLED_COLUMN_NAME)
#undef PELMO_SPELLED_COLUMN_NAME
} // namespace pelmo::col

// Index names, by the table that has them.
namespace pelmo::idx {
namespace Favorites {
inline constexpr QLatin1String PersonKeyFood{"PERSONKEY_FOOD"};
inline constexpr QLatin1String PersonNameFood{"PERSONNAME_FOOD"};
} // namespace Favorites
namespace ShopList {
inline constexpr QLatin1String PersonFoodAmountUnit{"PERSON_FOOD_AMT_UNT"};
inline constexpr QLatin1String PersonKeyFood{"PERSON_KEY_FOOD"};
} // namespace ShopList
} // namespace pelmo::idx
