/*
 * Exercises WindowState against a real ini file in a temporary directory. A test window registers
 * one property of each stored kind, is shown and hidden, and a second window built on the same
 * file is checked for what came back. Other tests write the file directly through IniFile or
 * QFile, to check placements fitted onto the primary screen, messages for damaged or oversized
 * files, stored custom colours, and the switches that stop storing. A fresh ScriptedDialogs is
 * installed before each test, so any error message is read from its log instead of shown.
 */
#include "platform/ui/gradient_panel.h"
#include "platform/ui/ini_file.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/window_state.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelmo::ui;

namespace {

// A window with one property of each kind the windows store.
struct TestWindow {
    explicit TestWindow(const QString& ini) {
        window.setObjectName("FormTest");
        list->setObjectName("ListBox1");
        list->addItems({"default one", "default two"});
        gradient->setObjectName("EsGradient1");
        pies->setObjectName("ShowPies1");
        pies->setCheckable(true);
        panel->setObjectName("Panel6");
        // The ini path is set before the properties are added; each property is then stored under
        // the window's object name as section.
        state->setIniFile(ini);
        state->addItems(list);
        state->addGradient(gradient);
        state->addChecked(pies);
        state->addVisible(panel);
        // The getter and setter capture this, so a TestWindow is only used where it was built.
        state->addInt(
            "Panel15.Height", [this] { return height; }, [this](int h) { height = h; });
    }
    // Declared before the members below, because their initialisers take its address as parent; it
    // deletes them when it is destroyed.
    QDialog window;
    QListWidget* list = new QListWidget(&window);
    GradientPanel* gradient = new GradientPanel(&window);
    QAction* pies = new QAction(&window);
    QWidget* panel = new QWidget(&window);
    WindowState* state = new WindowState(&window);
    // The default that the damaged-file tests expect to survive.
    int height = 100;
};

class WindowStateTest : public ::testing::Test {
protected:
    // Each test gets its own installed dialogs, so logs never carry over between tests.
    void SetUp() override { dialogs = &ScriptedDialogs::install(); }
    QTemporaryDir dir;
    // Initialised after dir, in declaration order, so the path lies inside the temporary
    // directory, which is removed with its files after the test.
    QString ini = dir.filePath("pm146test.ini");
    ScriptedDialogs* dialogs = nullptr;
};

TEST_F(WindowStateTest, StoredAtCloseAndRestoredAtTheNextShow) {
    {
        TestWindow w(ini);
        w.window.show();
        w.window.setGeometry(40, 50, 300, 200);
        w.list->addItem("https://www.nutrition.gov");
        w.gradient->setFromColor(QColor("#008080"));
        w.gradient->setDirection(GradientPanel::Direction::Vertical);
        w.pies->setChecked(true);
        w.panel->hide();
        w.height = 222;
        w.window.reject(); // closing hides the window: that stores
    }
    // The width is stored as an integer under the object name "FormTest".
    EXPECT_EQ(IniFile(ini).readInteger("FormTest", "Width"), 300);

    TestWindow again(ini);
    again.window.show();
    EXPECT_EQ(again.list->count(), 3);
    EXPECT_EQ(again.list->item(2)->text(), "https://www.nutrition.gov");
    EXPECT_EQ(again.gradient->fromColor(), QColor("#008080"));
    EXPECT_EQ(again.gradient->direction(), GradientPanel::Direction::Vertical);
    EXPECT_TRUE(again.pies->isChecked());
    EXPECT_TRUE(again.panel->isHidden());
    EXPECT_EQ(again.height, 222);
    EXPECT_EQ(again.window.geometry(), QRect(40, 50, 300, 200));
    EXPECT_TRUE(dialogs->log().isEmpty());
}

TEST_F(WindowStateTest, APlacementKeptOnALargerScreenIsFittedOntoThisOneUnlessTheWindowSaysOtherwise) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Kept on a screen half as large again as this one, from its middle to past its foot.
    const QRect kept(area.left() + area.width() / 3, area.top() + area.height() / 6, area.width() * 11 / 8,
                     area.height() * 6 / 5);
    const auto store = [&] {
        IniFile file(ini);
        file.writeInteger("FormTest", "Left", kept.left());
        file.writeInteger("FormTest", "Top", kept.top());
        file.writeInteger("FormTest", "Width", kept.width());
        file.writeInteger("FormTest", "Height", kept.height());
        file.writeBool("FormTest", "Maximized", false);
        ASSERT_TRUE(file.save());
    };
    store();
    TestWindow fitted(ini);
    fitted.window.show();
    EXPECT_TRUE(area.contains(fitted.window.frameGeometry())) << fitted.window.frameGeometry().width();
    EXPECT_TRUE(dialogs->log().isEmpty());
    // Hiding stores the fitted placement over the kept one, so the kept placement is written again
    // before the next window reads it.
    fitted.window.reject();

    // A window that says otherwise keeps its placement as stored.
    store();
    TestWindow kept1(ini);
    // Turned off before show, when the placement is restored.
    kept1.state->setFitToScreen(false);
    kept1.window.show();
    EXPECT_EQ(kept1.window.geometry(), kept);
}

// Without a stored placement the window's own first size is fitted onto the screen as well, placed by
// itself or not, and also where nothing is restored: no ini file, or a state that is not active.
TEST_F(WindowStateTest, AFirstSizeLargerThanTheScreenIsFittedOntoItUnlessTheWindowSaysOtherwise) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // For a 1920 x 1040 area this is 2400 x 1300.
    const QSize large = area.size() * 5 / 4;
    for (const bool placed : {false, true}) {
        for (const char* restoring : {"ini file", "no ini file", "not active"}) {
            SCOPED_TRACE(placed ? "placed by itself" : "placed by the window manager");
            SCOPED_TRACE(restoring);
            TestWindow w(ini);
            // An empty path leaves no file to read or write.
            if (restoring == std::string("no ini file")) w.state->setIniFile({});
            if (restoring == std::string("not active")) w.state->setActive(false);
            w.window.resize(large);
            if (placed) w.window.move(area.topLeft() + QPoint(area.width() / 2, area.height() / 3));
            w.window.show();
            EXPECT_TRUE(area.contains(w.window.frameGeometry()))
                << w.window.frameGeometry().x() << ", " << w.window.frameGeometry().y() << " "
                << w.window.frameGeometry().width() << " x " << w.window.frameGeometry().height();
            w.window.hide();
            // Hiding stored this window's placement, so the file is removed to start the next pass
            // with nothing stored.
            QFile::remove(ini);
        }
    }
    // The file was removed, so this window's size comes from resize alone.
    TestWindow kept(ini);
    kept.state->setFitToScreen(false);
    kept.window.resize(large);
    kept.window.show();
    EXPECT_EQ(kept.window.size(), large) << "a window that says otherwise keeps its size";
    EXPECT_TRUE(dialogs->log().isEmpty());
}

TEST_F(WindowStateTest, DamagedFileShowsItsMessageAndKeepsEveryDefault) {
    IniFile file(ini);
    file.writeString("FormTest", "ListBox1.Items.Count", "1");
    file.writeString("FormTest", "ListBox1.Items.Item0", "stored");
    // "Diagonal" is not a direction the gradient stores, which damages the whole file while the
    // list entries are valid.
    file.writeString("FormTest", "EsGradient1.Direction", "Diagonal");
    ASSERT_TRUE(file.save());

    TestWindow w(ini);
    w.window.show();
    EXPECT_EQ(dialogs->texts(), QStringList{"Error while loading ini file: " + ini});
    EXPECT_EQ(w.list->count(), 2); // the valid list was not taken either
    EXPECT_EQ(w.gradient->direction(), GradientPanel::Direction::Horizontal);
    w.window.hide();

    TestWindow section(ini);
    // The Section message names the section instead of the file path.
    section.state->setLoadMessage(WindowState::LoadMessage::Section);
    IniFile again(ini);
    // The file still holds the bad direction; an integer property that is not a number is added as
    // well.
    again.writeString("FormTest", "Panel15.Height", "tall");
    ASSERT_TRUE(again.save());
    // The first window's message is cleared, so only this show's message is compared.
    dialogs->clearLog();
    section.window.show();
    EXPECT_EQ(dialogs->texts(), QStringList{"Error while loading ini file section: FormTest"});
    EXPECT_EQ(section.height, 100);
}

TEST_F(WindowStateTest, OversizedFileShowsItsMessageAndKeepsEveryDefault) {
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[FormTest]\nPanel15.Height=222\n");
    // One valid line followed by MaxFileBytes of comment characters puts the file over the limit,
    // so even Panel15.Height=222 is expected to be ignored.
    file.write(QByteArray(IniFile::MaxFileBytes, ';'));
    file.close();

    TestWindow w(ini);
    w.window.show();
    EXPECT_EQ(dialogs->texts(), QStringList{"Error while loading ini file: " + ini});
    EXPECT_EQ(w.height, 100);
}

TEST_F(WindowStateTest, CustomColoursOfTheColourDialogAreKeptLikeAnyProperty) {
    dialogs->setCustomColors({QColor("#102030"), QColor("#a0b0c0")});
    {
        QWidget main;
        main.setObjectName("Form1");
        WindowState colors(&main);
        colors.setIniFile(dir.filePath("pm146colors.ini"));
        // Placement is not stored, which the Width check at the end confirms.
        colors.setStorePlacement(false);
        colors.addCustomColors();
        main.show();
        main.hide();
    }
    // A new install starts without the colours set above, so they can only come from the file when
    // the window shows.
    ScriptedDialogs& fresh = ScriptedDialogs::install();
    QWidget main;
    main.setObjectName("Form1");
    WindowState colors(&main);
    colors.setIniFile(dir.filePath("pm146colors.ini"));
    colors.addCustomColors();
    main.show();
    EXPECT_EQ(fresh.customColors().value(1), QColor("#a0b0c0"));
    // Slot 15 was never stored and is expected as white.
    EXPECT_EQ(fresh.customColors().value(15), QColor(Qt::white));
    EXPECT_FALSE(IniFile(dir.filePath("pm146colors.ini")).valueExists("Form1", "Width"));
}

TEST_F(WindowStateTest, StoresNothingWhenInactiveOrLeftToTheWindow) {
    TestWindow inactive(ini);
    inactive.state->setActive(false);
    inactive.window.show();
    inactive.window.hide();
    EXPECT_FALSE(QFile::exists(ini));

    TestWindow own(ini);
    // Hiding stores nothing, but an explicit store() still writes the file and reports success.
    own.state->setStoreAtHide(false);
    own.window.show();
    own.window.hide();
    EXPECT_FALSE(QFile::exists(ini));
    EXPECT_TRUE(own.state->store());
    EXPECT_TRUE(QFile::exists(ini));
}

} // namespace
