/*
 * Exercises the gradient editor dialog and the GradientPanel it edits. The fixture points
 * ProgramFolder at a temporary folder and installs ScriptedDialogs, so colour pickers take queued
 * answers and messages are recorded rather than shown. Each test starts from a vertical
 * teal-to-aqua panel and reaches the dialog's buttons by object name. The tests check that edits
 * show on the panel at once, that cancel restores the starting values, that any other close keeps
 * them, and that SetGradient runs the dialog modally with its placement ini file. A last test
 * checks the text colour the panel gives to child widgets over its gradient.
 */
#include "platform/ui/gradient_dialog.h"

#include "platform/ui/ini_file.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/child.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using pelmo::test::child;
using pelmo::ui::GradientPanel;
using pelmo::ui::ProgramFolder;
using pelmo::ui::ScriptedDialogs;

namespace {

// Teal and aqua are the panel's start colours and red and blue the picker answers, all distinct so
// each check shows which one reached the panel.
const QColor teal("#008080"), aqua("#00ffff"), red("#ff0000"), blue("#0000ff");

class GradientDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any dialog exists, so the placement ini files of the third test land in the
        // temporary folder; TearDown clears it again.
        ProgramFolder::setPath(dir.path());
        dialogs = &ScriptedDialogs::install();
        panel.setFromColor(teal);
        panel.setToColor(aqua);
        panel.setDirection(GradientPanel::Direction::Vertical);
    }
    void TearDown() override { ProgramFolder::setPath({}); }

    // Changes both colours and the direction, checking that each shows at once on the panel.
    void changeEverything(GradientDialog& dialog) {
        dialog.setGradient(&panel);
        dialog.show();
        // The panel starts vertical, so RadioButton2 is the vertical choice and RadioButton1 the
        // horizontal one.
        EXPECT_TRUE(child<QRadioButton>(dialog, "RadioButton2")->isChecked());
        // The answer is queued before the click, because the click opens the colour picker, which
        // takes the next queued answer; the picker is preset with the current from colour, teal.
        dialogs->answerColor(red);
        child<QPushButton>(dialog, "cxButton1")->click();
        EXPECT_EQ(dialogs->lastColorPreset(), teal);
        EXPECT_EQ(panel.fromColor(), red);
        dialogs->answerColor(blue);
        child<QPushButton>(dialog, "cxButton2")->click();
        EXPECT_EQ(dialogs->lastColorPreset(), aqua);
        EXPECT_EQ(panel.toColor(), blue);
        child<QRadioButton>(dialog, "RadioButton1")->click();
        EXPECT_EQ(panel.direction(), GradientPanel::Direction::Horizontal);
    }

    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
    GradientPanel panel;
};

TEST_F(GradientDialogTest, CancelPutsThePanelBackExactly) {
    GradientDialog dialog;
    changeEverything(dialog);
    // cxButton3 is cancel; after it the panel must match the values it had before the dialog
    // opened, not merely be changed back by hand.
    child<QPushButton>(dialog, "cxButton3")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(panel.fromColor(), teal);
    EXPECT_EQ(panel.toColor(), aqua);
    EXPECT_EQ(panel.direction(), GradientPanel::Direction::Vertical);
    // Both queued colours were taken, so neither picker was skipped.
    EXPECT_EQ(dialogs->pendingAnswers(), 0);
}

TEST_F(GradientDialogTest, SaveOrAnyOtherCloseKeepsTheChanges) {
    for (const bool viaSave : {true, false}) {
        // Reset at the top of each pass, since the first pass leaves the panel red, blue and
        // horizontal.
        panel.setFromColor(teal);
        panel.setToColor(aqua);
        panel.setDirection(GradientPanel::Direction::Vertical);
        GradientDialog dialog;
        changeEverything(dialog);
        // A nullopt answer stands for a cancelled picker, so the click that follows must leave red
        // in place.
        dialogs->answerColor(std::nullopt); // a cancelled colour dialog changes nothing
        child<QPushButton>(dialog, "cxButton1")->click();
        if (viaSave)
            child<QPushButton>(dialog, "cxButton4")->click();
        else
            dialog.close(); // the title bar's close button
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(panel.fromColor(), red) << viaSave;
        EXPECT_EQ(panel.toColor(), blue) << viaSave;
        EXPECT_EQ(panel.direction(), GradientPanel::Direction::Horizontal) << viaSave;
    }
}

TEST_F(GradientDialogTest, SetGradientRunsTheDialogModallyWithItsPlacementFile) {
    // Each program keeps the placement in an ini file of its own choosing.
    const std::optional<pelmo::ui::GradientDialogOptions> chosen[] = {std::nullopt,
                                                                      pelmo::ui::GradientDialogOptions{"other.ini"}};
    for (const auto& options : chosen) {
        // Without options the dialog uses its default file name; with options, the file named in
        // them.
        const QString ini = dir.filePath(options ? options->iniFile : "pm146qradientEdit.ini");
        pelmo::ui::IniFile damaged(ini);
        // A non-numeric Width makes loading the placement fail, which must be reported through the
        // recorded message checked below.
        damaged.writeString("FormGradient", "Width", "wide");
        ASSERT_TRUE(damaged.save());

        // SetGradient blocks in a modal loop, so the clicks are posted with a zero timer to run
        // inside that loop: horizontal is picked, then cancel is clicked, which is why the panel
        // is still vertical afterwards.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<GradientDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            child<QRadioButton>(*dialog, "RadioButton1")->click();
            child<QPushButton>(*dialog, "cxButton3")->click();
        });
        if (options)
            pelmo::ui::SetGradient(&panel, nullptr, *options);
        else
            pelmo::ui::SetGradient(&panel);

        EXPECT_EQ(dialogs->takeTexts(), QStringList{"Error while loading ini file: " + ini});
        EXPECT_EQ(panel.direction(), GradientPanel::Direction::Vertical);
        // A positive Width read back means closing wrote a fresh placement over the damaged value.
        EXPECT_GT(pelmo::ui::IniFile(ini).readInteger("FormGradient", "Width"), 0); // placement stored at close
    }
}

} // namespace

// The texts standing on a gradient from black to aqua: white at the dark end, black at the light one,
// each by the colour behind its own text; a text on a box of its own keeps its colour.
TEST(GradientPanelTest, TextsAreWrittenInTheColourThatReadsOnTheGradientBehindThem) {
    // No direction is set until later, and the expected text colours change from left to right
    // across the panel.
    GradientPanel header;
    header.setFromColor(Qt::black);
    header.setToColor(aqua);
    header.resize(600, 80);
    // The group box spans almost the whole width; its title starts over the black end.
    auto* range = new QGroupBox(
        QStringLiteral("Date Range Selector (pick foods from the days in this range)"), &header);
    range->setGeometry(10, 5, 580, 70);
    // In panel coordinates the check box sits near x = 20, over the dark end, and the "To" label
    // near x = 510, over the light end.
    auto* dark = new QCheckBox(QStringLiteral("Use this Date Range"), range);
    dark->setGeometry(10, 30, 150, 20);
    auto* light = new QLabel(QStringLiteral("To"), range);
    light->setGeometry(500, 30, 30, 20);
    auto* boxed = new QLabel(QStringLiteral("From"), &header);
    boxed->setGeometry(0, 0, 40, 20);
    // A widget that fills its own background keeps its text colour, checked against the colour
    // read before painting.
    boxed->setAutoFillBackground(true);
    const QColor boxedText = boxed->palette().color(QPalette::WindowText);

    // Text colours are checked only after grab() has painted the panel.
    header.grab(); // painted
    EXPECT_EQ(range->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(dark->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(light->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(boxed->palette().color(QPalette::WindowText), boxedText);

    // Turned around, the colours follow; and so does a vertical gradient.
    header.setFromColor(aqua);
    header.setToColor(Qt::black);
    header.grab();
    EXPECT_EQ(dark->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(light->palette().color(QPalette::WindowText), QColor(Qt::white));
    header.setDirection(GradientPanel::Direction::Vertical);
    // In the vertical direction the top edge has the from colour and the bottom edge the to
    // colour, whatever the x.
    EXPECT_EQ(header.colorAt({300, 0}), aqua);
    EXPECT_EQ(header.colorAt({0, 80}), QColor(Qt::black));
    // Teal, at half strength, counts as dark and gets white text.
    EXPECT_EQ(GradientPanel::textColorOn(QColor(0, 128, 128)), QColor(Qt::white));
}
