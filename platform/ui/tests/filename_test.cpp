/*
 * Checks that ConvertToFilename keeps only blanks, hyphens, underscores, digits and ASCII letters
 * of a text, and builds a name from the given time when the text leaves nothing usable.
 */
#include "platform/ui/filename.h"

#include <gtest/gtest.h>

using pelmo::ui::ConvertToFilename;

namespace {

TEST(ConvertToFilenameTest, KeepsBlanksHyphensUnderscoresDigitsAndAsciiLetters) {
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9)); // a Tuesday
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "Name20240305140709"},         {"'!?.,;:", "ERROR2024MarTue140709"},
        {"O'Brien - x_y", "OBrien - x_y"},  {"../../etc/passwd", "etcpasswd"},
        {"C:\\Temp\\a.bin", "CTempabin"},   {"Zoë 2", "Zo 2"},
        {"Ωμέγα", "ERROR2024MarTue140709"}, {" ", " "},
    };
    // An empty text gives "Name" with a numeric stamp; a text whose every character is dropped
    // gives "ERROR" with a month-and-weekday stamp.
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToFilename(QString::fromUtf8(c.text), now), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
