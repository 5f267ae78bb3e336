/*
 * Tests the photo album window over the fixture's data module. It covers loading picture files
 * into the current person's Pictures row, refused files, what Escape, a tab change and a close do
 * to a pending comment, a bad date typed in the picture grid, the side-by-side box, the picture
 * menus, the left-box width and the ShowPhotoAlbum wrapper. The fixture builds a fresh window per
 * test through open(), writes test files into the program folder, and answers file dialogs and
 * questions in advance through the scripted dialogs object, whose log the tests then read.
 */
#include "tracker/photo_album.h"

#include "platform/db/error.h"
#include "platform/grid/card_view.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/program_folder.h"
#include "tracker_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>

namespace pelmo::tracker::test {
namespace {

class PhotoAlbumTest : public TrackerFixture {
protected:
    // Every test starts with the single person Ann, so a load has a person to attach its row to
    // unless the test removes her.
    void SetUp() override {
        TrackerFixture::SetUp();
        add(dm->PersonDB, {{"Person", "Ann"}});
    }
    // The window was built over *dm, so it is destroyed before the fixture's own teardown runs.
    void TearDown() override {
        form.reset();
        TrackerFixture::TearDown();
    }
    // Any window left from an earlier open() in the same test is replaced and destroyed.
    PhotoAlbumWindow& open() {
        form = std::make_unique<PhotoAlbumWindow>(*dm);
        form->show();
        return *form;
    }
    // Looks a child up by object name; a missing one is recorded as a non-fatal failure and null
    // is returned, so the test goes on.
    template <class T> T* w(const char* name) {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // The file lands in the program folder and its full path is returned; a failed open is
    // recorded, but the write is still attempted.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = ui::ProgramFolder::filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Queues the answer for the next open-file dialog before the load runs. The result is the
    // current Pictures row's bytes, or an empty array when the table has no rows, which is how
    // refused loads show up.
    QByteArray load(const QString& path) {
        dialogs.answerOpenFile(ui::FileChoice{path, 1});
        form->loadPictureFromFile();
        return dm->Pictures.isEmpty() ? QByteArray() : dm->Pictures.fieldByName("Picture").asBytes();
    }
    // The text is selected first, so the typed comment replaces the field's text rather than being
    // appended to it.
    void type(const QString& comment) {
        auto* edit = w<QLineEdit>("cxDBTextEdit1");
        edit->selectAll();
        QTest::keyClicks(edit, comment);
    }
    // A solid colour is enough, since the tests only compare sizes and bytes.
    static QImage image(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

    std::unique_ptr<PhotoAlbumWindow> form;
};

// A JPEG, here with a mixed-case extension, must be stored byte for byte, while a bitmap is
// re-encoded, so only its size can be checked.
TEST_F(PhotoAlbumTest, LoadingStoresJpegBytesAsTheyAreAndBitmapsAsNewJpegs) {
    open();
    const QByteArray jpeg = imaging::encodeJpeg(image(40, 30), 75);
    EXPECT_EQ(load(write("photo.Jpeg", jpeg)), jpeg);
    // The first load made the person's first row, dated today.
    EXPECT_EQ(dm->Pictures.recordCount(), 1);
    EXPECT_EQ(dm->Pictures.fieldByName("Person").asString(), "Ann");
    EXPECT_EQ(dm->Pictures.fieldByName("Date").value().toDate(), QDate::currentDate());

    // The bitmap is saved by Qt itself, so the file is a valid BMP that the album has to convert.
    const QString bmp = ui::ProgramFolder::filePath("photo.bmp");
    ASSERT_TRUE(image(64, 48).save(bmp, "BMP"));
    const QByteArray stored = load(bmp);
    EXPECT_EQ(imaging::jpegSize(stored), QSize(64, 48));
    EXPECT_EQ(dm->Pictures.recordCount(), 1) << "the picture replaces the current row's";
    // Two entries means only the two file dialogs were shown, with no message box along the way.
    EXPECT_TRUE(dialogs.log().size() == 2) << dialogs.texts().join("\n").toStdString(); // the two file dialogs
    EXPECT_EQ(dialogs.lastFileOptions().title, "Load a picture into the Photo Album");
    EXPECT_EQ(dialogs.lastFileOptions().defaultSuffix, "jpg");
}

// Each case writes a file the album must refuse. Only the unknown-extension message ends with the
// file's path, which is appended to the expected text below.
TEST_F(PhotoAlbumTest, RefusedFilesSayWhyAndStoreNothing) {
    open();
    const struct {
        QString name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"photo.png", "anything", "Could not recognize the file extension on "},
        {"photo.jpg", "just some text", "Could not load the jpg file"},
        {"photo.bmp", "BM but no bitmap", "Could not load the bmp file"},
    };
    // The log is cleared each round, so texts().last() is this case's own message.
    for (const auto& c : cases) {
        dialogs.clearLog();
        const QString path = write(c.name, c.bytes);
        EXPECT_TRUE(load(path).isEmpty()) << c.name.toStdString();
        const QString expected = c.name.endsWith("png") ? c.message + path : c.message;
        EXPECT_EQ(dialogs.texts().last(), expected);
        // A refused file must leave neither a new row nor an open edit behind.
        EXPECT_TRUE(dm->Pictures.isEmpty());
        EXPECT_FALSE(dm->Pictures.editing());
    }
}

TEST_F(PhotoAlbumTest, WithoutAPersonThereIsNothingToLoadInto) {
    // Removing the only person leaves the album with nobody to attach a picture to.
    dm->PersonDB.remove();
    open();
    dialogs.clearLog();
    form->loadPictureFromFile();
    // One entry only: the message comes without any file dialog being shown first.
    ASSERT_EQ(dialogs.log().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith("There is no person to add a picture to."));
}

// Escape while a comment is typed gives the row back what it held and leaves the album open; the
// close box still closes it, asking about a change as before.
TEST_F(PhotoAlbumTest, EscapeCancelsTheTypedCommentAndLeavesTheAlbumOpen) {
    add(dm->Pictures, {{"Comment", "Beach"}});
    open();
    // The window is made active so that the focus given to the comment field takes effect for the
    // key events.
    QApplication::setActiveWindow(form.get());
    auto* comment = w<QLineEdit>("cxDBTextEdit1");
    comment->setFocus();
    type("Mountains");
    ASSERT_TRUE(dm->Pictures.editing());
    QTest::keyClick(comment, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(dm->Pictures.editing());
    EXPECT_EQ(comment->text(), "Beach");
    EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Beach");
    // Escape alone asks nothing: the log stays empty.
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join('\n').toStdString();

    // A second change, this time ended by the close box, which asks and is answered Yes in
    // advance.
    type("Lake");
    dialogs.answerYes();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The current Pictures record has changed. Do you want to save those changes?"});
    EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Lake");
}

// The Beach row is edited to Mountains, and the change is then left by switching pages, first with
// No and then with Yes while the post is made to fail.
TEST_F(PhotoAlbumTest, APendingCommentAskedOnATabChangeIsDiscardedByNoOrAFailedPost) {
    add(dm->Pictures, {{"Comment", "Beach"}});
    open();
    type("Mountains");
    ASSERT_TRUE(dm->Pictures.editing());
    // The answer is queued before the tab change that asks the question.
    dialogs.answerNo();
    w<QTabWidget>("cxPageControl1")->setCurrentIndex(1);
    EXPECT_EQ(dialogs.texts(),
              QStringList{"There are unsaved changes pending. Do you want to save those changes?"});
    EXPECT_FALSE(dm->Pictures.editing());
    EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Beach");

    // Yes with a post that fails gives the change up and says so.
    w<QTabWidget>("cxPageControl1")->setCurrentIndex(0);
    type("Sea");
    {
        // Every post of Pictures throws while this block runs; the block bounds the subscription,
        // so the later save of Lake is not refused.
        const db::Subscription refuse = dm->Pictures.on.beforePost.subscribe(
            [](db::DataSet&) { throw db::Error(QStringLiteral("The table is locked")); });
        dialogs.clearLog();
        dialogs.answerYes();
        w<QTabWidget>("cxPageControl1")->setCurrentIndex(1);
    }
    // Two messages in order: the question, then the report that saving failed.
    EXPECT_EQ(dialogs.texts(), (QStringList{"There are unsaved changes pending. Do you want to save those changes?",
                                            "Could not save your changes to the Pictures table."}));
    EXPECT_FALSE(dm->Pictures.editing());
    EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Beach");

    // Yes keeps the change, asked with the close's own question.
    type("Lake");
    dialogs.clearLog();
    dialogs.answerYes();
    form->close();
    EXPECT_EQ(dialogs.texts(),
              QStringList{"The current Pictures record has changed. Do you want to save those changes?"});
    EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Lake");
}

// A date typed in the picture grid that cannot be read stops what settles the row: a pick of another
// person, and the album's close by a command. The refusal is said once, nothing is asked, the album
// stays open on its person and the typed text stays in its cell, the stored date unchanged.
TEST_F(PhotoAlbumTest, ARefusedDateTypedInTheGridStopsAPersonPickAndAClose) {
    // Bob is added, and then Ann is made current again, so a pick of Bob is a real change of
    // person.
    add(dm->PersonDB, {{"Person", "Bob"}});
    ASSERT_TRUE(dm->PersonDB.locate("Person", "Ann"));
    add(dm->Pictures, {{"Comment", "Beach"}, {"Date", QDate(2024, 3, 1)}});
    open();
    auto* pages = w<QTabWidget>("cxPageControl1");
    auto* grid = w<grid::GridView>("PictureGridView");
    // Each row is a different way of settling the row, run from the same setup with the same
    // expectations.
    const struct {
        const char* path;
        std::function<void()> run;
    } rows[] = {
        {"person picked", [&] { w<QComboBox>("cxComboBox1")->setCurrentText("Bob"); }},
        {"closed by a command", [&] { form->reject(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Back to the first page each round, since the grid lives there.
        pages->setCurrentIndex(0);
        QTreeView* tree = grid->treeView();
        // The Date cell of the first picture row, which holds 2024-03-01.
        const QModelIndex cell = grid->rows()->indexOfRow(0, grid->columnIndex(QStringLiteral("Date")));
        tree->setFocus();
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        QWidget* editor = tree->indexWidget(cell);
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        // Ctrl+A selects the editor's text, so the typed date replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Month 13 and day 45 make this text impossible to read as a date.
        QTest::keyClicks(editor, QStringLiteral("2024-13-45"));
        // Cleared after typing, so only what row.run() causes is counted.
        dialogs.clearLog();
        row.run();
        ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join('\n').toStdString();
        EXPECT_TRUE(dialogs.texts().first().contains("cannot be read")) << dialogs.texts().first().toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(w<QComboBox>("cxComboBox1")->currentText(), "Ann");
        // The same editor widget still sits in the cell, so the typed text was neither committed
        // nor thrown away.
        EXPECT_EQ(tree->indexWidget(cell), editor) << "the text stays in its cell";
        EXPECT_EQ(dm->Pictures.fieldByName("Date").value().toDate(), QDate(2024, 3, 1));
        // The user gives the text up.
        QTest::keyClick(editor, Qt::Key_Escape);
        // Any edit still open is cancelled, so the next round starts from the stored row.
        if (dm->Pictures.editing()) dm->Pictures.cancel();
    }
}

TEST_F(PhotoAlbumTest, SideBySideShowsTheCurrentPictureOrAnEmptyBox) {
    open();
    auto* left = w<QLabel>("cxImage1");
    // Box 0 is the left box; with no pictures it must be emptied.
    form->dropOnBox(0);
    EXPECT_TRUE(left->pixmap().isNull()) << "no pictures: the box is emptied";

    add(dm->Pictures, {{"Picture", imaging::encodeJpeg(image(50, 40))}});
    form->dropOnBox(0);
    EXPECT_EQ(left->pixmap().size(), QSize(50, 40));
    // A picture that does not decode empties the box again; the window stays usable.
    change(dm->Pictures, {{"Picture", QByteArray("\xFF\xD8 broken")}});
    form->dropOnBox(0);
    EXPECT_TRUE(left->pixmap().isNull());
    // A picture that fails to decode is handled quietly: no message is shown.
    EXPECT_TRUE(dialogs.log().isEmpty()) << dialogs.texts().join("\n").toStdString();
}

// Each picture editor has its menu over the current row's picture, with its own "Load"; elsewhere
// in the thumbnail grid the grid's own menu opens.
TEST_F(PhotoAlbumTest, ThumbnailsCardsAndTheLargePictureOfferThePictureMenuWithLoad) {
    // Two rows, Beach first and Lake second; the clicks below pick which one is current.
    add(dm->Pictures, {{"Comment", "Beach"}});
    add(dm->Pictures, {{"Comment", "Lake"}});
    open();
    // A press, an explicit context-menu event and a release at the same point, which is the
    // sequence a real right click gives the viewport.
    const auto rightClick = [](QWidget* viewport, const QPoint& at) {
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    };
    auto* thumbnails = w<grid::GridView>("PictureGridView");
    EXPECT_FALSE(thumbnails->headersVisible());
    QTreeView* tree = thumbnails->treeView();
    // The picture cell of the first row, whose centre is clicked.
    const QRect first =
        tree->visualRect(thumbnails->rows()->indexOfRow(0, thumbnails->columnIndex("Picture")));
    auto* thumbnailMenu = w<QMenu>("PictureGridViewPicture");
    rightClick(tree->viewport(), first.center());
    EXPECT_TRUE(thumbnailMenu->isVisible());
    EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Beach") << "the clicked row is current";
    thumbnailMenu->hide();
    // Two pixels above the viewport's bottom, below the two rows, where the grid's own menu must
    // open instead.
    rightClick(tree->viewport(), QPoint(first.center().x(), tree->viewport()->height() - 2));
    EXPECT_FALSE(thumbnailMenu->isVisible());
    EXPECT_TRUE(w<QMenu>("PopupMenu1")->isVisible()) << "below the rows";
    w<QMenu>("PopupMenu1")->hide();

    w<QTabWidget>("cxPageControl1")->setCurrentIndex(1);
    auto* cards = w<grid::CardView>("PictureCardView");
    // Cards are at least 161 wide and wide enough to show the longest date text whole.
    EXPECT_GE(cards->cardWidth(), 161);
    EXPECT_GE(cards->cardWidth(), cards->cardWidthFor("Wed, 2026-Sep-30")) << "a date shows whole";
    QWidget* viewport = cards->listView()->viewport();
    const QRect second = cards->listView()->visualRect(cards->model()->index(1, 0));
    auto* cardMenu = w<QMenu>("PictureCardViewPicture");
    // The clipboard image, 30 by 20, is what the Paste action below should store.
    QApplication::clipboard()->setImage(image(30, 20));
    // Just inside the card's top edge is its caption row, which does not open the picture menu.
    rightClick(viewport, QPoint(second.center().x(), second.top() + 4));
    EXPECT_FALSE(cardMenu->isVisible()) << "the card's caption row";
    rightClick(viewport, QPoint(second.center().x(), second.bottom() - 10));
    EXPECT_TRUE(cardMenu->isVisible());
    cardMenu->hide();
    EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Lake");
    // Paste stores the clipboard image as a JPEG, so its decoded size is checked.
    cardMenu->findChild<QAction*>("PicturePaste")->trigger();
    EXPECT_EQ(imaging::jpegSize(dm->Pictures.fieldByName("Picture").asBytes()), QSize(30, 20));
    const QByteArray jpeg = imaging::encodeJpeg(image(16, 12), 80);
    // All three Load actions must load into the current row, Lake.
    for (const char* item : {"PictureCardViewPictureLoad", "PictureGridViewPictureLoad", "cxDBImage1Load"}) {
        SCOPED_TRACE(item);
        QAction* load = form->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_TRUE(load);
        EXPECT_TRUE(load->text().startsWith("Load"));
        // The picture is cleared first, so a match proves that this action did the load.
        change(dm->Pictures, {{"Picture", QVariant()}});
        dialogs.answerOpenFile(ui::FileChoice{write("photo.jpg", jpeg), 1});
        load->trigger();
        EXPECT_EQ(dm->Pictures.fieldByName("Picture").asBytes(), jpeg);
        EXPECT_EQ(dm->Pictures.fieldByName("Comment").asString(), "Lake") << "into the current row";
    }
    // The large picture's "No Picture" stands out from its black.
    const QPalette large = w<QLabel>("cxDBImage1")->palette();
    EXPECT_NE(large.color(QPalette::WindowText), large.color(QPalette::Window));
}

// Worked values: 509 / 2 = 254.5 rounds to the even 254, less 2 gives 252; 511 / 2 = 255.5 rounds
// to 256, giving 254; 600 / 2 = 300, giving 298.
TEST(PhotoAlbumLayout, TheLeftBoxTakesHalfRoundedToEvenMinusTwo) {
    EXPECT_EQ(sideBySideLeftWidth(509), 252);
    EXPECT_EQ(sideBySideLeftWidth(511), 254);
    EXPECT_EQ(sideBySideLeftWidth(600), 298);
}

TEST_F(PhotoAlbumTest, ShowingHoldsTheAlbumAndRunsTheTotalsAfterwards) {
    int suppressedWhileShown = -1;
    // The callback stands in for running the album: it shows the window, samples SuppressTotals
    // and closes it.
    ShowPhotoAlbum(*dm, nullptr, nullptr, [&](PhotoAlbumWindow& album) {
        album.show();
        suppressedWhileShown = dm->SuppressTotals;
        album.close();
    });
    // SuppressTotals is 1 while the album is shown and back to 0 afterwards, the album window is
    // deleted, and the settings file exists in the program folder.
    EXPECT_EQ(suppressedWhileShown, 1);
    EXPECT_EQ(dm->SuppressTotals, 0);
    for (const QWidget* w : QApplication::allWidgets())
        EXPECT_FALSE(qobject_cast<const PhotoAlbumWindow*>(w)) << "the album is gone";
    EXPECT_TRUE(QFile::exists(ui::ProgramFolder::filePath("pm146pictures.ini")));
}

} // namespace
} // namespace pelmo::tracker::test
