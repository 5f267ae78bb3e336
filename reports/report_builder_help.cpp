#include "reports/report_builder_help.h"

#include "platform/ui/help_router.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"

namespace pelmo::reports {

namespace {

void openManual(const char* fileName) {
    pelmo::ui::openFile(pelmo::ui::ProgramFolder::filePath(QString::fromLatin1(fileName)));
}

} // namespace

pelmo::ui::MenuEntry reportBuilderHelpMenu(const QString& menuName) {
    using namespace pelmo::ui;
    return subMenu(menuName, QStringLiteral("&Help"),
                   {command(QStringLiteral("ReadLearningReportBuilder1"),
                            QStringLiteral("Read \"Learning Report Builder\" (pdf file)"),
                            [] { openManual("learnreportbuilder.pdf"); }),
                    command(QStringLiteral("ReadLearnRAPManual1"), QStringLiteral("Read \"Learn RAP\" Manual (pdf)"),
                            [] { openManual("learnrap.pdf"); }),
                    command(QStringLiteral("ReportBuilderHelp1"), QStringLiteral("Report Builder Help"),
                            [] { HelpRouter::showTopic(QStringLiteral("About_report_building_tools")); })});
}

} // namespace pelmo::reports
