/*
 * Tests storing and restoring a view's layout file. A layout stored under a view name must restore
 * as an equal layout, and storing again must replace the old one entirely. A file that is empty,
 * belongs to another view, has an unknown version or has a non-numeric width must make
 * restoreLayout throw LayoutError.
 */
#include "platform/grid/layout.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace grid;

TEST(LayoutFile, RoundTrip) {
    GridLayout layout;
    layout.columns = {{QStringLiteral("Meal"), 1, 90, true, 0, false, 0},
                      {QStringLiteral("Food"), 0, 240, true, 1, true, -1},
                      {QStringLiteral("Key_Autoinc"), 2, 50, false, -1, false, -1}};
    layout.bands = {{0, 1, true}, {1, 0, false}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MealsView146.ini"));
    storeLayout(path, QStringLiteral("MealsView"), layout);
    EXPECT_EQ(restoreLayout(path, QStringLiteral("MealsView")), layout);

    // Storing again replaces everything: a column dropped from the view leaves no section behind.
    layout.columns.pop_back();
    // The second store writes only two columns, so the equality shows that the third column's
    // section is gone.
    storeLayout(path, QStringLiteral("MealsView"), layout);
    EXPECT_EQ(restoreLayout(path, QStringLiteral("MealsView")), layout);
}

TEST(LayoutFile, RefusesFilesThatAreNotThisViewsLayout) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ini"));
    const char* texts[] = {"",                         // empty
                           "[OtherView]\nVersion=1\n", // another view's
                           "[MealsView]\nVersion=7\n", // unknown version
                           "[MealsView]\nVersion=1\n[MealsView/Food]\nWidth=wide\n"};
    // Each text overwrites the same file before the restore, so each case stands alone.
    for (const char* text : texts) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        EXPECT_THROW(restoreLayout(path, QStringLiteral("MealsView")), LayoutError) << text;
    }
}
