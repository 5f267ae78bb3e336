#pragma once
#include "datamodule/copy_buffer.h"
#include "datamodule/day_totals.h"
#include "datamodule/window_hooks.h"
#include "platform/db/connection.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/memdata/memtable.h"
#include <QHash>
#include <QString>
#include <vector>

// The main program's data module: the connection to the data folder and every table, query and
// in-memory table of the schema (schema/schema.h), each with its data source. In-memory tables
// carry their record number RecId before the schema's columns. Windows reach the
// data through these components and their field objects:
//   data.Meals.fieldByName("Time")  or  data.field("MealsTime")
class DataModule {
public:
    // Builds the components from the schema and connects and opens them (connectAndOpen).
    DataModule();
    ~DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    // Connects to the program folder's "data" and opens the tables and queries in their fixed
    // order; every failure shows its message and asks the program to end.
    void connectAndOpen();

    // A component by its name ("PersonDB", "canusda"); nullptr / db::Error when there is none.
    db::DataSet* findComponent(const QString& name) const;
    db::DataSet& component(const QString& name) const;
    // A field object by its name ("MealsTime", "PersonDBProvinceState", "KetosismgdL"), ignoring case.
    // The field exists once its component is open; db::Error otherwise.
    db::Field* findField(const QString& objectName) const;
    db::Field& field(const QString& objectName) const;
    // A data source by its name ("Meals_DS", "DVDet_DS").
    db::DataSource* findDataSource(const QString& name) const;

    db::Connection connection;

    // Stored tables and queries.
    db::Table PersonDB{connection, "PersonDB"};
    db::Table PersonDay{connection, "PersonDay"};
    db::Table Meals{connection, "Meals"};
    db::Query canusda{connection, "canusda"};
    db::Table Favorites{connection, "Favorites"};
    db::Table Pictures{connection, "Pictures"};
    db::Table Exercise{connection, "Exercise"};
    db::Table MealName{connection, "MealName"};
    db::Table Recipe{connection, "Recipe"};
    db::Table RecipeDet{connection, "RecipeDet"};
    db::Table DRI_Plan{connection, "DRI_Plan"};
    db::Table DRI_Plan_Detail{connection, "DRI_Plan_Detail"};
    db::Table BloodGlucose{connection, "BloodGlucose"};
    db::Table Ex_Names{connection, "Ex_Names"};
    db::Table Nation{connection, "Nation"};
    db::Table Category{connection, "Category"};
    db::Table KeyIngred{connection, "KeyIngred"};
    db::Table Weights{connection, "Weights"};
    db::Table Measurements{connection, "Measurements"};
    db::Table Cholesterol{connection, "Cholesterol"};
    db::Table BloodPress{connection, "BloodPress"};
    db::Table Ketosis{connection, "Ketosis"};
    db::Table Medications{connection, "Medications"};
    db::Table Med_Names{connection, "Med_Names"};
    db::Table VLGDefaults{connection, "VLGDefaults"};
    db::Table Vitalog{connection, "Vitalog"};
    db::Table QuickChart{connection, "QuickChart"};
    db::Table ShopList{connection, "ShopList"};
    db::Query FGroup_Lookup{connection, "FGroup_Lookup"};
    db::Query FavFGroup_lookup{connection, "FavFGroup_lookup"};
    db::Table DailyValue{connection, "DailyValue"};
    db::Table DailyValueDetail{connection, "DailyValueDetail"};

    // In-memory tables: closed until the code that uses one opens and fills it.
    memdata::MemTable dxTotals{"dxTotals"};
    memdata::MemTable dxSandR{"dxSandR"};
    memdata::MemTable dxMemCopy{"dxMemCopy"};
    memdata::MemTable dxMemFavs{"dxMemFavs"};
    memdata::MemTable dxExBuffer{"dxExBuffer"};
    // The meal copy buffer over dxMemCopy: whether a copy filled it, and what a paste takes.
    pelmo::mealday::CopyBuffer copyBuffer{dxMemCopy};

    // Data sources, one per component.
    db::DataSource PersonDB_DS{&PersonDB};
    db::DataSource PersonDay_DS{&PersonDay};
    db::DataSource Meals_DS{&Meals};
    db::DataSource canusda_DS{&canusda};
    db::DataSource Favorites_DS{&Favorites};
    db::DataSource Pictures_DS{&Pictures};
    db::DataSource Exercise_DS{&Exercise};
    db::DataSource MealName_DS{&MealName};
    db::DataSource Recipe_DS{&Recipe};
    db::DataSource RecipeDet_DS{&RecipeDet};
    db::DataSource DRI_Plan_DS{&DRI_Plan};
    db::DataSource DRI_Plan_Detail_DS{&DRI_Plan_Detail};
    db::DataSource BloodGlucose_DS{&BloodGlucose};
    db::DataSource Ex_Names_DS{&Ex_Names};
    db::DataSource Nation_DS{&Nation};
    db::DataSource Category_DS{&Category};
    db::DataSource KeyIngred_DS{&KeyIngred};
    db::DataSource Weights_DS{&Weights};
    db::DataSource Measurements_DS{&Measurements};
    db::DataSource Cholesterol_DS{&Cholesterol};
    db::DataSource BloodPress_DS{&BloodPress};
    db::DataSource Ketosis_DS{&Ketosis};
    db::DataSource Medications_DS{&Medications};
    db::DataSource Med_Names_DS{&Med_Names};
    db::DataSource VLGDefaults_DS{&VLGDefaults};
    db::DataSource Vitalog_DS{&Vitalog};
    db::DataSource QuickChart_DS{&QuickChart};
    db::DataSource ShopList_DS{&ShopList};
    db::DataSource FGroup_DS{&FGroup_Lookup};
    db::DataSource FavFGroup_Lookup_DS{&FavFGroup_lookup};
    db::DataSource DailyValue_DS{&DailyValue};
    db::DataSource DVDet_DS{&DailyValueDetail};
    db::DataSource DxTotals_DS{&dxTotals};
    db::DataSource dxSandR_DS{&dxSandR};
    db::DataSource dxMemCopy_DS{&dxMemCopy};
    db::DataSource dxMemFavs_DS{&dxMemFavs};
    db::DataSource dxExBuffer_DS{&dxExBuffer};

    // The windows that hear what the table events tell them: each registers itself here while it
    // exists (datamodule/window_hooks.h).
    pelmo::hooks::Windows windows;
    // The current day's totals, rebuilt by the table events into the window that shows them.
    pelmo::mealday::DayTotals dayTotals{*this};

    // The state the windows share, each value set by one window (or held by a guard) and read by
    // the others.
    // 1 while bulk work on meal rows keeps the day totals, the meal chart and the meal refresh idle
    // (events::SuppressTotalsGuard, mealday::BulkMealChange).
    int SuppressTotals = 0;
    // 1 while bulk work on a recipe's ingredients keeps the recipe totals idle; the work runs them
    // once at its end (events::RecipeTotalsHold).
    int RecipeTotalsSuspended = 0;
    // 1 while the Totals Graph window is showing.
    int TotalsGraphOpen = 0;
    // The amount the Food Database / Favorites window showed when its current row became current;
    // adding from those windows scales the stored row by typed amount / base amount.
    double FoodDBBaseAmount = 0.0;
    double FavBaseAmount = 0.0;
    // Whose current food the Select Recipe dialog's add takes: 0 the Food Database, 1 the Favorites.
    // Each of the two windows sets it before every recipe addition.
    int RecipeAddSource = 0;
    // While 1, closing the Food Database / Favorites window stores its grid's layout and style
    // sheet; each window sets its flag at every show, the main window's "Reset Food DB Grid" / "Reset
    // Favorites Grid" clears it so that the design's grid returns at the next start.
    int FoodDBSaveLayout = 0;
    int FavsSaveLayout = 0;
    // 1 while a bulk job posts favorites that may lack a gram weight and reports them itself: the
    // favorites' post does not stop it with a box per row (pelmo::FavoritesGramsBoxHold).
    int FavoritesGramsBoxHeld = 0;

    // Where the login of connection is kept: a settings file in the data folder.
    static constexpr const char* LoginFile = "connection.ini";

private:
    struct OpenStep {
        db::DataSet* dataSet;
        const char* messageName; // as the failure message names it
    };
    // Every stored table and query, in the order they are opened.
    std::vector<OpenStep> openOrder();
    void buildComponents();
    void readLogin();

    QHash<QString, db::DataSet*> components_;
    QHash<QString, db::DataSource*> dataSources_;
    struct FieldRef {
        db::DataSet* dataSet;
        QString column;
    };
    QHash<QString, FieldRef> fieldObjects_; // by lower-case field object name
    // The module's own table events, subscribed before any window's.
    db::Subscriptions eventSubscriptions_;
};
