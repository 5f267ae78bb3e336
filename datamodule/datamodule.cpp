#include "datamodule.h"
#include "data_folder_room.h"
#include "globals.h"
#include "platform/db/damaged_error.h"
#include "platform/db/error.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/program_folder.h"
#include "schema/schema.h"
#include "table_events.h"
#include <QDir>
#include <QFileInfo>
#include <exception>

namespace {

// The modules alive: the handler of late errors is the program's while any is.
int liveModules = 0;

void showMessage(const QString& text) {
    pelmo::ui::Dialogs::instance().information(text);
}

} // namespace

DataModule::DataModule() {
    ++liveModules;
    // A batch whose commit fails as its guard goes out of scope has no caller left to tell.
    db::setLateErrorHandler([](const db::Error& e) { pelmo::ui::Dialogs::instance().error(e.message()); });
    buildComponents();
    pelmo::events::installTableEvents(*this, eventSubscriptions_);
    connectAndOpen();
}

DataModule::~DataModule() {
    for (db::DataSet* ds : components_) {
        try {
            ds->close();
        } catch (const db::Error& e) {
            db::reportLateError(e);
        }
    }
    if (--liveModules == 0) db::setLateErrorHandler({});
}

std::vector<DataModule::OpenStep> DataModule::openOrder() {
    return {
        {&PersonDB, "PersonDB"},
        {&PersonDay, "PersonDay"},
        {&Meals, "Meals"},
        {&canusda, "Canusda"},
        {&Favorites, "Favorites"},
        {&Pictures, "Pictures"},
        {&Exercise, "Exercise"},
        {&MealName, "mealname"},
        {&Recipe, "recipe"},
        {&RecipeDet, "RecipeDet"},
        {&DRI_Plan, "DRI_Plan"},
        {&DRI_Plan_Detail, "DRI_Plan_Detail"},
        {&BloodGlucose, "BloodGlucose"},
        {&Ex_Names, "ex_names"},
        {&Nation, "Nation"},
        {&Category, "Category"},
        {&KeyIngred, "KeyIngred"},
        {&Weights, "Weights"},
        {&Measurements, "Measurements"},
        {&Cholesterol, "Cholesterol"},
        {&BloodPress, "BloodPress"},
        {&Ketosis, "Ketosis"},
        {&Medications, "Medications"},
        {&Med_Names, "Med_Names"},
        {&VLGDefaults, "VLGDefaults"},
        {&Vitalog, "Vitalog"},
        {&QuickChart, "QuickChart"},
        {&ShopList, "ShopList"},
        {&FGroup_Lookup, "FGroup_Lookup"},
        {&FavFGroup_lookup, "FavFGroup_Lookup"},
        {&DailyValue, "DailyValue"},
        {&DailyValueDetail, "DailyValueDet"},
    };
}

void DataModule::buildComponents() {
    for (const OpenStep& step : openOrder())
        components_.insert(step.dataSet->name(), step.dataSet);
    for (memdata::MemTable* memory : {&dxTotals, &dxSandR, &dxMemCopy, &dxMemFavs, &dxExBuffer})
        components_.insert(memory->name(), memory);
    for (db::DataSource* source : std::initializer_list<db::DataSource*>{
             &PersonDB_DS,   &PersonDay_DS,       &Meals_DS,        &canusda_DS,      &Favorites_DS,
             &Pictures_DS,   &Exercise_DS,        &MealName_DS,     &Recipe_DS,       &RecipeDet_DS,
             &DRI_Plan_DS,   &DRI_Plan_Detail_DS, &BloodGlucose_DS, &Ex_Names_DS,     &Nation_DS,
             &Category_DS,   &KeyIngred_DS,       &Weights_DS,      &Measurements_DS, &Cholesterol_DS,
             &BloodPress_DS, &Ketosis_DS,         &Medications_DS,  &Med_Names_DS,    &VLGDefaults_DS,
             &Vitalog_DS,    &QuickChart_DS,      &ShopList_DS,     &FGroup_DS,       &FavFGroup_Lookup_DS,
             &DailyValue_DS, &DVDet_DS,           &DxTotals_DS,     &dxSandR_DS,      &dxMemCopy_DS,
             &dxMemFavs_DS,  &dxExBuffer_DS}) {
        const QString name = pelmo::schema::component(source->dataSet()->name()).dataSource;
        source->setObjectName(name);
        dataSources_.insert(name, source);
    }

    for (const pelmo::schema::Component& def : pelmo::schema::components()) {
        db::DataSet* ds = components_.value(def.name);
        for (const db::FieldDef& f : def.fields)
            fieldObjects_.insert(pelmo::schema::fieldObjectName(def.name, f.name).toLower(),
                                 FieldRef{ds, f.name});
        if (auto* query = dynamic_cast<db::Query*>(ds)) {
            query->setSql(def.sql);
            query->setLive(def.live);
            query->setFieldDefs(def.fields);
        } else if (auto* memory = dynamic_cast<memdata::MemTable*>(ds)) {
            if (!def.fields.empty()) memory->setFieldDefs(def.fields);
            memory->setSortedField(def.sortedField);
            memory->setSortCaseInsensitive(def.sortCaseInsensitive);
        } else if (auto* table = dynamic_cast<db::Table*>(ds)) {
            table->setTableName(def.tableName);
            table->setFieldDefs(def.fields);
            table->setIndexName(def.indexName);
            if (def.master.isSet())
                table->setMaster(&component(def.master.master), def.master.masterFields,
                                 def.master.detailFields);
        }
    }
}

void DataModule::readLogin() {
    // The login is a setting of the installation, not of the program.
    const QString path = QDir(connection.path()).filePath(QString::fromLatin1(LoginFile));
    const pelmo::ui::IniFile ini(path);
    // A local folder needs no login, so the program goes on; but a file it cannot read is said.
    if (!ini.isValid())
        showMessage(QStringLiteral("Error while loading ini file: ") + QDir::toNativeSeparators(path) + u'\r' +
                    ini.errorString());
    connection.setLogin(ini.readString("AdsConnection1", "Username"),
                        ini.readString("AdsConnection1", "Password"));
}

namespace {

// Presko holds each table while it packs it.
QString inUseMessage(const QString& component) {
    return QStringLiteral("Error: Cannot open %1. The table is in use by another program: the table packer (Presko) "
                          "may be packing it.\rStart this program again when the packing has finished.")
        .arg(component);
}

QString damagedMessage(const QString& component, const QString& file) {
    return QStringLiteral("Error: Cannot open %1. The table file %2 is damaged.\rPlease contact The Quorvel "
                          "Software Company")
        .arg(component, QDir::toNativeSeparators(file));
}

// Another program saving to a table as this one starts holds it only for as long as it writes:
// reading needs no lock of its, so this is a save that goes on for longer than the wait.
QString busyMessage(const QString& component) {
    return QStringLiteral("Error: Cannot open %1. Another program is saving to the data folder.\rStart this "
                          "program again when it has finished.")
        .arg(component);
}

// The file of the table a stored table or query reads; empty when there is none.
QString tableFileOf(const db::Connection& connection, const db::DataSet& dataSet) {
    try {
        const QString table = pelmo::schema::component(dataSet.name()).tableName;
        return table.isEmpty() ? QString() : connection.tableFile(table);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

void DataModule::connectAndOpen() {
    TotalsGraphOpen = 0;
    try {
        if (connection.connected()) connection.disconnect();
        connection.setPath(pelmo::ui::ProgramFolder::filePath("data"));
        readLogin();
        // A commit across tables that a program left cut off is taken back first; another
        // program writing to one of those tables makes it wait, which the user is told.
        connection.setWaitForWriter([](const QString& message) {
            return pelmo::ui::Dialogs::instance().okCancel(
                message + QStringLiteral("\r\rOK waits on; Cancel ends the program, and the changes are taken back "
                                         "when it next starts."));
        });
        // Every table is a file of this one folder: when the folder itself is missing or cannot be
        // written, that is said once and the program ends, where a box for each table would only say
        // the same again without its reason.
        const QFileInfo folder(connection.path());
        if (folder.isDir() && !folder.isWritable()) {
            showMessage(QStringLiteral("The data folder %1 cannot be written.\rThe program keeps everything "
                                       "you enter in that folder. Give your user the right to write to it, "
                                       "then start the program again.")
                            .arg(QDir::toNativeSeparators(connection.path())));
            pelmo::requestProgramEnd();
            return;
        }
        // A full disk is said once, before any table fails to open for it (each would say only
        // that it cannot be opened).
        if (pelmo::diskTooFullToStart(connection.path())) {
            showMessage(pelmo::diskFullMessage(connection.path()));
            pelmo::requestProgramEnd();
            return;
        }
        try {
            connection.connect();
        } catch (const db::Error& e) {
            if (e.kind() != db::Error::Kind::NotFound) {
                // The folder is there: its reason, and no table is opened over half-undone files.
                showMessage(e.message());
                pelmo::requestProgramEnd();
                return;
            }
            // The folder as this system writes it: "/data" here, not the "\data" of another system.
            showMessage("Cannot open the connection. \rDid you move or delete the " +
                        QDir::toNativeSeparators(QStringLiteral("/data")) +
                        " subdirectory?\rPlease contact The Quorvel Software Company and include this: "
                        "\rConnection path is " +
                        QDir::toNativeSeparators(connection.path()));
            pelmo::requestProgramEnd();
            return;
        }
        // A table file in use or damaged is said once, however many components read it.
        QStringList said;
        for (const OpenStep& step : openOrder()) {
            try {
                step.dataSet->open();
            } catch (const std::exception& e) {
                // The disk filled up as the tables opened: that once, and no table after.
                if (pelmo::diskFilledUp(connection.path())) {
                    showMessage(pelmo::diskFullMessage(connection.path()));
                    pelmo::requestProgramEnd();
                    return;
                }
                const QString name = QString::fromLatin1(step.messageName);
                // Once, and no table after: each would wait as long again.
                if (dynamic_cast<const db::BusyError*>(&e)) {
                    showMessage(busyMessage(name));
                    pelmo::requestProgramEnd();
                    return;
                }
                const auto* error = dynamic_cast<const db::Error*>(&e);
                const QString file = tableFileOf(connection, *step.dataSet);
                const bool inUse = error && error->kind() == db::Error::Kind::Locked;
                const bool broken = dynamic_cast<const db::DamagedError*>(&e) && !file.isEmpty();
                if (inUse || broken) {
                    if (!said.contains(file))
                        showMessage(inUse ? inUseMessage(name) : damagedMessage(name, file));
                    said << file;
                } else {
                    showMessage(QStringLiteral("Error: Cannot open %1. Please contact The Quorvel Software Company")
                                    .arg(name));
                }
                pelmo::requestProgramEnd();
            }
        }
    } catch (const std::exception&) {
        showMessage("An Error has occured. Could not open the main database. The Connection Path is " +
                    connection.path());
        pelmo::requestProgramEnd();
    }
}

db::DataSet* DataModule::findComponent(const QString& name) const {
    return components_.value(name);
}

db::DataSet& DataModule::component(const QString& name) const {
    if (db::DataSet* ds = findComponent(name)) return *ds;
    throw db::Error("There is no component " + name, db::Error::Kind::NotFound);
}

db::Field* DataModule::findField(const QString& objectName) const {
    auto it = fieldObjects_.constFind(objectName.toLower());
    if (it == fieldObjects_.constEnd()) return nullptr;
    return it->dataSet->findField(it->column);
}

db::Field& DataModule::field(const QString& objectName) const {
    if (db::Field* f = findField(objectName)) return *f;
    throw db::Error("There is no field object " + objectName, db::Error::Kind::NotFound);
}

db::DataSource* DataModule::findDataSource(const QString& name) const {
    return dataSources_.value(name);
}
