/*
 * Holds the help entries of the reporting window. The three show functions each hand one topic
 * name to the help router, and the menu built by reportBuilderHelpMenu calls them from its three
 * commands. offerTutorial asks a yes/no question first, and aboutText supplies the text of the
 * About box.
 */
#include "reports/report_builder_help.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/help_router.h"
#include "platform/ui/links.h"

namespace pelmo::reports {

void showDesignerGuide() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("Report_designer_guide"));
}

void showExpressionsGuide() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("Report_expressions_and_hooks"));
}

void showReportBuildingTools() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("About_report_building_tools"));
}

void offerTutorial() {
    // The question is asked on every call; only a Yes answer opens the tutorial address, and any
    // other answer does nothing.
    if (pelmo::ui::Dialogs::instance().yesNo(
            QStringLiteral("If you want to design your own reports, Digital Metaphors has made available \r"
                           "a tutorial called \"Learning Report Builder\" on their website. Do you wish to \r"
                           "download it and install it?")))
        pelmo::ui::openWebAddress(QString::fromLatin1(TutorialAddress));
}

QString aboutText() {
    return QStringLiteral("Corvanne Reporting Module\r\r"
                          "Prints the pre-written reports of Corvanne 14.6 over your data folder, and lets you "
                          "design reports of your own in the report explorer.");
}

pelmo::ui::MenuEntry reportBuilderHelpMenu(const QString& menuName) {
    using namespace pelmo::ui;
    // Each command takes its name and then its caption; the captions speak of PDF manuals, but
    // each command opens a help topic through the router.
    return subMenu(menuName, QStringLiteral("&Help"),
                   {command(QStringLiteral("ReadLearningReportBuilder1"),
                            QStringLiteral("Read \"Learning Report Builder\" (pdf file)"), [] { showDesignerGuide(); }),
                    command(QStringLiteral("ReadLearnRAPManual1"), QStringLiteral("Read \"Learn RAP\" Manual (pdf)"),
                            [] { showExpressionsGuide(); }),
                    command(QStringLiteral("ReportBuilderHelp1"), QStringLiteral("Report Builder Help"),
                            [] { showReportBuildingTools(); })});
}

} // namespace pelmo::reports
