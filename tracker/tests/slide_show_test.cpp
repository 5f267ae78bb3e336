/*
 * Tests the photo album's slide show on fixture Pictures rows for two persons, Ann and Bob, with
 * Ann current. Each test opens the album window, sets its controls and clicks cxButton1. The
 * window's runShow hook then receives the running SlideShowWindow, so the test can step it with
 * advance or showLast, inspect Timer1 or throw, instead of waiting for real ticks. After the show
 * returns, tests check which Pictures rows remain and what was logged.
 */
#include "tracker/slide_show.h"

#include "platform/imaging/jpeg.h"
#include "tracker/photo_album.h"
#include "tracker_fixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace pelmo::tracker::test {
namespace {

class SlideShowTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        add(dm->PersonDB, {{"Person", "Ann"}});
        add(dm->PersonDB, {{"Person", "Bob"}});
        dm->PersonDB.first(); // Ann
    }
    void TearDown() override {
        // The album, built on *dm, is destroyed before the fixture tears down.
        album.reset();
        TrackerFixture::TearDown();
    }
    void addPictures(const QStringList& comments) {
        for (const QString& comment : comments)
            add(dm->Pictures, {{"Comment", comment}, {"Picture", imaging::encodeJpeg(QImage(8, 8, QImage::Format_RGB32))}});
    }
    PhotoAlbumWindow& open() {
        album = std::make_unique<PhotoAlbumWindow>(*dm);
        album->show();
        return *album;
    }
    // A missing widget records a failure with its name but does not abort the test.
    template <class T> T* w(const char* name) {
        T* widget = album->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The current Pictures row's comment, which tells which picture the show is on.
    QString comment() { return dm->Pictures.fieldByName("Comment").asString(); }
    static QTimer* timer(SlideShowWindow& show) { return show.findChild<QTimer*>("Timer1"); }
    // Starts a show and hands it to `drive` while it runs.
    void start(const std::function<void(SlideShowWindow&)>& drive) {
        album->runShow = drive;
        w<QPushButton>("cxButton1")->click();
    }

    std::unique_ptr<PhotoAlbumWindow> album;
};

TEST_F(SlideShowTest, TheTimerStaysTwoTicksOnTheLastPictureThenStartsOver) {
    addPictures({"1", "2", "3"});
    open();
    w<QSpinBox>("dxSpinEdit1")->setValue(5);
    start([this](SlideShowWindow& show) {
        EXPECT_TRUE(timer(show)->isActive());
        // The spin box value of 5 seconds becomes a 5000 ms interval.
        EXPECT_EQ(timer(show)->interval(), 5000);
        QStringList shown{comment()};
        for (int tick = 0; tick < 5; ++tick) {
            show.advance();
            shown << comment();
        }
        // 1 for one tick, 2 for one, 3 for two, then 1 again.
        EXPECT_EQ(shown, (QStringList{"1", "2", "3", "3", "1", "2"}));
    });
}

TEST_F(SlideShowTest, OnePictureStaysAndManualModeHasNoTimer) {
    addPictures({"only"});
    open();
    start([this](SlideShowWindow& show) {
        // With the spin box left alone, the interval is 1000 ms.
        EXPECT_EQ(timer(show)->interval(), 1000);
        for (int tick = 0; tick < 3; ++tick) {
            show.advance();
            EXPECT_EQ(comment(), "only");
        }
    });
    // Radio button 6 selects manual mode, which shows cxLabel3, hides cxGroupBox2 and leaves the
    // show's timer inactive.
    w<QRadioButton>("cxRadioButton6")->setChecked(true);
    EXPECT_FALSE(w<QWidget>("cxLabel3")->isHidden());
    EXPECT_TRUE(w<QWidget>("cxGroupBox2")->isHidden());
    start([](SlideShowWindow& show) { EXPECT_FALSE(timer(show)->isActive()); });
}

TEST_F(SlideShowTest, AllPersonsShowsEveryonesPicturesThenOnlyThePersonsAgainAlsoAfterAFailure) {
    addPictures({"Ann 1", "Ann 2"});
    dm->PersonDB.last(); // Bob
    addPictures({"Bob 1"});
    dm->PersonDB.first();
    open();
    w<QRadioButton>("cxRadioButton2")->setChecked(true);
    // The second pass throws from inside the show. Afterwards the Pictures rows must still narrow
    // back to Ann's two, positioned on "Ann 1", just as after a normal return.
    for (const bool fails : {false, true}) {
        start([this, fails](SlideShowWindow& show) {
            EXPECT_EQ(dm->Pictures.recordCount(), 3);
            show.showLast();
            EXPECT_EQ(comment(), "Bob 1");
            if (fails) throw std::runtime_error("the show failed");
        });
        EXPECT_EQ(dm->Pictures.recordCount(), 2);
        EXPECT_EQ(comment(), "Ann 1");
    }
}

TEST_F(SlideShowTest, AnEmptyTableIsNoShow) {
    open();
    bool shown = false;
    // With an empty table, the hook is never called and only the message is logged.
    start([&shown](SlideShowWindow&) { shown = true; });
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialogs.texts(), QStringList{"The Pictures database is empty. Nothing to show. Cancelled."});
}

// F2 keeps the show open, Shift, Escape and Space close it, and no key moves off the first
// picture.
TEST_F(SlideShowTest, KeysMoveOrCloseTheShow) {
    addPictures({"1", "2"});
    const struct {
        Qt::Key key;
        bool closes;
    } cases[] = {{Qt::Key_F2, false}, {Qt::Key_Shift, true}, {Qt::Key_Escape, true}, {Qt::Key_Space, true}};
    for (const auto& c : cases) {
        // Each case starts on picture "1".
        dm->Pictures.first();
        SlideShowWindow show(*dm, false);
        show.show();
        QTest::keyClick(show.findChild<QWidget*>("cxDBImage1"), c.key);
        EXPECT_EQ(show.isVisible(), !c.closes) << c.key;
        EXPECT_EQ(comment(), "1") << c.key;
    }
}

} // namespace
} // namespace pelmo::tracker::test
