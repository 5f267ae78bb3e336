/*
 * Checks CheckComboBox's caption text, the number of checksChanged signals it sends, and checking
 * items by mouse and Space in the open popup list. Each test builds its own box, and the table
 * test uses a fresh box for every case so that checks do not carry over.
 */
#include "platform/ui/check_combo_box.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using pelmo::ui::CheckComboBox;

namespace {

TEST(CheckComboBox, ReadsTheCheckedCaptionsInListOrderOrNoneSelected) {
    // Indices are checked in the order listed, but the text follows list order: {2, 0} over
    // Coffee, Tea, Water reads "Coffee, Water".
    const struct {
        QStringList items;
        std::vector<int> checkedInThisOrder;
        const char* reads;
    } cases[] = {
        {{}, {}, "None selected"},
        {{"Coffee", "Water"}, {}, "None selected"},
        {{"Coffee", "Tea", "Water"}, {2, 0}, "Coffee, Water"},
        {{"Coffee", "Tea", "Water"}, {0, 1, 2}, "Coffee, Tea, Water"},
        // A checked item out of range changes nothing.
        {{"Coffee"}, {1, -1}, "None selected"},
    };
    for (const auto& c : cases) {
        CheckComboBox box;
        box.setItems(c.items);
        for (int index : c.checkedInThisOrder)
            box.setChecked(index, true);
        // The items joined with '|' name the failing case in the test output.
        EXPECT_EQ(box.text(), QString::fromLatin1(c.reads)) << c.items.join('|').toStdString();
    }
}

TEST(CheckComboBox, AllAtOnceAndNewItemsTellOnceAndStartUnchecked) {
    CheckComboBox box;
    QSignalSpy told(&box, &CheckComboBox::checksChanged);
    box.setItems({"Coffee", "Tea"});
    box.setAllChecked(true);
    EXPECT_EQ(box.checkedCaptions(), (QStringList{"Coffee", "Tea"}));
    box.setAllChecked(true); // nothing left to change
    // setItems and the first setAllChecked send one signal each; the repeated call changes
    // nothing, so the count is 2.
    EXPECT_EQ(told.count(), 2);

    box.setItems({"Tea", "Water"});
    // The new items start unchecked even though Tea was checked before.
    EXPECT_EQ(box.text(), "None selected");
    box.setChecked(1, true);
    box.setChecked(1, true);
    // The new list sends one signal and the first setChecked another; the repeated check sends
    // none, so 2 + 2 = 4.
    EXPECT_EQ(told.count(), 4);
    box.setAllChecked(false);
    EXPECT_EQ(box.text(), "None selected");
    box.clearItems();
    EXPECT_EQ(box.itemCount(), 0);
}

// Picking several items is several clicks into one open list: each click checks or unchecks and the
// list stays open. Space does the same for the item with the focus.
TEST(CheckComboBox, ClicksAndSpaceInTheOpenListCheckAndKeepItOpen) {
    CheckComboBox box;
    box.setItems({"Coffee", "Tea", "Water"});
    box.show();
    box.showPopup();
    QAbstractItemView* list = box.view();
    ASSERT_TRUE(list->isVisible());
    // Clicks the centre of the row's rectangle in the viewport, where a mouse click lands.
    const auto click = [&](int row) {
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    };
    click(2);
    click(0);
    EXPECT_EQ(box.text(), "Coffee, Water");
    EXPECT_TRUE(list->isVisible());
    // Clicking a checked row again unchecks it.
    click(2);
    EXPECT_EQ(box.text(), "Coffee");

    list->setCurrentIndex(list->model()->index(1, 0));
    // Space acts on the current index, row 1, which is Tea.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(box.text(), "Coffee, Tea");
    EXPECT_TRUE(list->isVisible());
    box.hidePopup();
}

} // namespace
