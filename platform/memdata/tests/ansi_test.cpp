#include "platform/memdata/ansi.h"
#include <gtest/gtest.h>

namespace memdata {
namespace {

TEST(Ansi, EncodesWindows1252AndMarksWhatItLacks) {
    struct Case {
        const char16_t* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {u"Key", "Key"},
        {u"caf\u00e9 \u00bd", "caf\xe9 \xbd"},                               // Latin-1 range
        {u"\u20ac \u2019 \u0152 \u017e \u0178", "\x80 \x92 \x8c \x9e \x9f"}, // the 0x80..0x9F block
        {u"\u65e5\u672c", "??"},                                             // outside the code page
        {u"\U0001F600!", "?!"},     // a surrogate pair is one character
        {u"\u0080\u0081", "?\x81"}, // a C1 control the code page maps elsewhere, and an unmapped one
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(toAnsi(text), c.bytes) << text.toStdString();
    }
}

TEST(Ansi, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x8D], QChar(0x8D));
    EXPECT_EQ(text[0xE9], QChar(0xE9));
    EXPECT_EQ(toAnsi(text), all);
}

} // namespace
} // namespace memdata
