/*
 * Checks the temperature conversion on its own and through the dialog: the converted text for
 * whole degrees on either scale, the start value each scale choice sets, how an unfinished entry
 * leaves the result, the spin box's range, and that a narrow stored size still leaves the whole
 * title readable.
 */
#include "foods/temperature_dialog.h"

#include "testsupport/test_program_folder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

using pelmo::foods::convertedTemperature;

namespace {

TEST(TemperatureConversion, WholeDegreesOnEitherScale) {
    const struct {
        const char* degrees;
        bool fromFahrenheit;
        const char* shown;
    } cases[] = {
        {"100", false, "212 Fahrenheit"},  {"350", true, "176.67 Celsius"},   {"-40", false, "-40 Fahrenheit"},
        {"-40", true, "-40 Celsius"},      {"0", false, "32 Fahrenheit"},     {"1000", true, "537.78 Celsius"},
        {"-100", false, "-148 Fahrenheit"}, {"32", true, "0 Celsius"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertedTemperature(c.degrees, c.fromFahrenheit), c.shown) << c.degrees;
    // Empty, blank or a lone minus sign gives no conversion at all rather than a zero.
    for (const char* none : {"", " ", "-"})
        EXPECT_EQ(convertedTemperature(none, false), std::nullopt) << none;
}

TEST(TemperatureDialog, OpensAtAHundredCelsiusAndAScaleChoiceSetsItsOwnStart) {
    pelmo::test::TestProgramFolder folder;
    TemperatureDialog dialog;
    dialog.show();
    auto* spin = dialog.findChild<QSpinBox*>("SpinEdit1");
    auto* scale = dialog.findChild<QComboBox*>("ComboBox1");
    auto* result = dialog.findChild<QLineEdit*>("Edit2");
    EXPECT_EQ(spin->value(), 100);
    EXPECT_EQ(result->text(), "212 Fahrenheit");

    scale->setCurrentIndex(1);
    // pickScale is called directly after the index changes; the expected start of 350 and its
    // Celsius text follow from that call.
    dialog.pickScale();
    EXPECT_EQ(spin->value(), 350);
    EXPECT_EQ(result->text(), "176.67 Celsius");

    spin->setValue(-40);
    EXPECT_EQ(result->text(), "-40 Celsius");
    // Typing a lone minus into the spin box's editor leaves the last result shown.
    spin->findChild<QLineEdit*>()->setText("-");
    EXPECT_EQ(result->text(), "-40 Celsius");
    EXPECT_EQ(spin->minimum(), -100);
    EXPECT_EQ(spin->maximum(), 1000);
}

TEST(TemperatureDialog, AStoredNarrowSizeStillShowsTheWholeTitle) {
    pelmo::test::TestProgramFolder folder;
    TemperatureDialog dialog;
    dialog.resize(203, 120);
    dialog.show();
    EXPECT_GT(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 100);
}

} // namespace
