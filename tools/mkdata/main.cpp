// mkdata: builds a data folder for the programs (every table of the schema, the food table from
// USDA SR28, the DRI and % Daily Value plans). It never writes into a folder that holds files.
#include "data_folder.h"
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
    parser.addOption(small);
    parser.addOption(reference);
    parser.addPositionalArgument("folder", "The data folder to create; it must not exist or be empty.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1) parser.showHelp(2);

    const QString folder = parser.positionalArguments().front();
    QElapsedTimer timer;
    timer.start();
    try {
        pelmo::mkdata::buildDataFolder(folder, {parser.value(reference), parser.isSet(small)});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    std::printf("mkdata: built %s in %lld ms\n", qPrintable(folder), static_cast<long long>(timer.elapsed()));
    return 0;
}
