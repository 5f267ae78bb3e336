/*
 * Checks that every registered hide-hints menu item drives one shared hints switch and that all
 * items' check marks follow it, whichever item is triggered.
 */
#include "common/hints.h"

#include "platform/ui/hints.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

TEST(HideHintsTest, EveryItemFollowsOneSwitch) {
    QAction mainItem, foodDbItem, recipeItem;
    for (QAction* item : {&mainItem, &foodDbItem, &recipeItem})
        pelmo::common::registerHideHintsItem(item);
    ASSERT_TRUE(pelmo::ui::hintsShown());

    // Triggering one item turns hints off and checks all three items, not only the triggered one.
    mainItem.trigger();
    EXPECT_FALSE(pelmo::ui::hintsShown());
    for (QAction* item : {&mainItem, &foodDbItem, &recipeItem})
        EXPECT_TRUE(item->isChecked());

    recipeItem.trigger(); // the Recipe Chest's own item runs the same switch
    EXPECT_TRUE(pelmo::ui::hintsShown());
    for (QAction* item : {&mainItem, &foodDbItem, &recipeItem})
        EXPECT_FALSE(item->isChecked());
}

} // namespace
