#pragma once
// On a screen of 1024 x 768: a food-list window opens on it with every part in reach.
#include "platform/ui/program_folder.h"
#include "testsupport/screen_reach.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace pelmo::test {

// At its first size and from a placement kept on a larger screen (in `section` of `iniFile`): the
// window's frame lies on the screen, every page of its charts has every part in reach, and so has the
// pie, scrolled to.
inline void expectEveryPartOfTheFoodWindowInReach(QWidget& window, const char* iniFile, const char* section) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "placement kept" : "first size");
        if (kept) {
            ASSERT_TRUE(keepPlacement(ui::ProgramFolder::filePath(QString::fromLatin1(iniFile)),
                                      QString::fromLatin1(section), QRect(540, 288, 1165, 700)));
        }
        window.show();
        QCoreApplication::processEvents();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << ", " << frame.y() << " " << frame.width() << " x "
                                          << frame.height();
        auto* charts = window.findChild<QTabWidget*>();
        ASSERT_NE(charts, nullptr);
        for (int page = 0; page < charts->count(); ++page) {
            charts->setCurrentIndex(page);
            QCoreApplication::processEvents();
            EXPECT_EQ(partsOutOfReach(window, area, charts->tabText(page)), QStringList());
        }
        auto* pie = window.findChild<QWidget*>("Chart8");
        ASSERT_NE(pie, nullptr);
        if (auto* scroller = window.findChild<QScrollArea*>("PartsScroller")) scroller->ensureWidgetVisible(pie, 0, 0);
        EXPECT_TRUE(area.contains(onScreen(pie))) << "the pie";
        window.hide();
    }
}

} // namespace pelmo::test
