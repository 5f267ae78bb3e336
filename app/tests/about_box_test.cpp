#include "app/about_box.h"

#include <QMenu>
#include <QMessageBox>
#include <gtest/gtest.h>

TEST(SplashTest, GivesWayToTheFirstWindowShownWhileTheProgramStarts) {
    AboutDialog splash;
    splash.makeSplash();
    ASSERT_TRUE(splash.isVisible());
    // A pop-up of its own kind is no message: the splash stays.
    QMenu popup;
    popup.addAction(QStringLiteral("item"));
    popup.popup({0, 0});
    EXPECT_TRUE(splash.isVisible());
    popup.hide();
    // A message about the data folder is not left behind the picture.
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Data"),
                        QStringLiteral("The data folder is missing."));
    message.show();
    EXPECT_FALSE(splash.isVisible());
    message.hide();
}
