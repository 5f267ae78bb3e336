// mkdata: builds a data folder for the programs (every table of the schema, the food table from
// USDA SR28, the DRI and % Daily Value plans, the production reports). It never writes into a folder
// that holds files, except with --reports, which adds the report explorer's tables to a data folder
// made before the reporting program, and to one that has them only the production reports it lacks.
#include "data_folder.h"
#include "report_tables.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Builds a data folder: every table, the foods of USDA SR28 and the nutrient plans.");
    parser.addHelpOption();
    const QCommandLineOption small("small", "Only two foods of each food group (50 foods), for tests.");
    const QCommandLineOption reference("reference", "The reference data folder.", "folder",
                                       pelmo::mkdata::defaultReferenceFolder());
    const QCommandLineOption reports("reports",
                                     "Adds the report explorer's tables, with the production reports and the data "
                                     "dictionary, to an existing data folder that has none of them; to one that "
                                     "has them, the production reports it lacks.");
    parser.addOption(small);
    parser.addOption(reference);
    parser.addOption(reports);
    parser.addPositionalArgument("folder", "The data folder to create (it must not exist or be empty), or with --reports the data folder to complete.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);

    const QString folder = parser.positionalArguments().front();
    QElapsedTimer timer;
    timer.start();
    try {
        if (parser.isSet(reports)) {
            if (!pelmo::mkdata::addReportTables(folder)) {
                const int added = pelmo::mkdata::addMissingTemplates(folder);
                std::printf("mkdata: %s already has report explorer tables; added the %d production reports it "
                            "lacked\n",
                            qPrintable(folder), added);
                return 0;
            }
            std::printf("mkdata: added the report explorer tables to %s\n", qPrintable(folder));
            return 0;
        }
        pelmo::mkdata::buildDataFolder(folder, {parser.value(reference), parser.isSet(small)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    std::printf("mkdata: built %s in %lld ms\n", qPrintable(folder), static_cast<long long>(timer.elapsed()));
    return 0;
}
