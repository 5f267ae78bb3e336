/*
 * Drives the preview window over small built documents. It covers moving between pages and zooming
 * from the toolbar, searching text without regard to case, following the outline, what a document
 * with no pages says, reach on a small screen, and how pages and photos are drawn and kept. Each
 * test builds a Document of Pages of DrawItems, opens a PreviewWindow on it and processes events
 * so it is laid out. It then finds widgets and actions by object name and triggers them. Scripted
 * viewer and dialog instances are installed where a test must see what would be shown or asked,
 * and set back to null afterwards. Counters on the page view and the shared picture store show how
 * many pages were drawn and photos decoded.
 */
#include "platform/report/preview.h"
#include "platform/report/render.h"
#include "platform/report/viewer.h"

#include "platform/imaging/jpeg.h"
#include "platform/ui/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWidgetAction>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds a text item 150000 wide and 8000 high at x 20000. Sizes are in units of which 25400 make
// an inch, as the zoom test's arithmetic shows.
DrawItem text(const QString& s, qint64 y) {
    DrawItem item;
    item.kind = ItemKind::Text;
    item.box = {20000, y, 150000, 8000};
    item.text = s;
    return item;
}

// Three pages; "Charlie" is only on the third, twice.
Document threePages() {
    Document doc;
    const QStringList words{"Alpha", "Bravo", "Charlie"};
    for (int p = 0; p < 3; ++p) {
        Page page;
        page.width = 215900;
        page.height = 279400;
        page.items.push_back(text(QStringLiteral("Page %1 %2").arg(p + 1).arg(words[p]), 20000));
        page.items.push_back(text(QStringLiteral("Totals for %1").arg(words[p]), 60000));
        doc.pages.push_back(page);
    }
    // Each outline entry gives its title, its depth and a zero-based page index. For example,
    // "February" at depth 1 below "2026" goes to page index 1, which is shown as page 2.
    doc.outline = {{"2026", 0, 0, 20000}, {"January", 1, 0, 20000}, {"February", 1, 1, 20000}, {"2027", 0, 2, 20000}};
    return doc;
}

// Finds a named child of the window. A missing child is reported as a failure naming it and is
// returned as null, so callers check the result before using it.
template <typename T>
T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Triggers the named action if it exists, then processes events so whatever it queued has taken
// effect before the caller checks.
void trigger(QWidget& window, const char* name) {
    if (QAction* action = child<QAction>(window, name)) action->trigger();
    QApplication::processEvents();
}

} // namespace

TEST(Preview, MovesBetweenPagesAndZooms) {
    const Document doc = threePages();
    PreviewWindow window(doc, {"Meal Days", "MealChart1_arc", Zoom::PageWidth});
    window.show();
    QApplication::processEvents();
    auto* preview = child<PageView>(window, "preview");
    auto* pageBox = child<QSpinBox>(window, "pageBox");
    ASSERT_TRUE(preview && pageBox);
    EXPECT_EQ(window.windowTitle(), "Meal Days");
    EXPECT_EQ(preview->pageCount(), 3);
    EXPECT_EQ(preview->fit(), PageView::Fit::PageWidth);
    EXPECT_EQ(pageBox->text(), "1 of 3");
    auto* bar = child<QToolBar>(window, "previewTools");
    ASSERT_TRUE(bar);
    QStringList tools; // each tool by its name, a box by its own
    // An action shown as a widget with no name of its own, such as the page box, is listed by its
    // widget's name, so the list reads as the toolbar does from left to right.
    for (QAction* a : bar->actions())
        tools << (a->isSeparator() ? QStringLiteral("-")
                  : bar->widgetForAction(a) && a->objectName().isEmpty()
                      ? bar->widgetForAction(a)->objectName()
                      : a->objectName());
    EXPECT_EQ(tools, (QStringList{"firstPage",  "priorPage",   "pageBox",       "nextPage",
                                  "lastPage",   "-",           "zoomWholePage", "zoomPageWidth",
                                  "zoom100",    "zoomIn",      "zoomOut",       "-",
                                  "searchText", "findNext",    "findPrevious",  "-",
                                  "print",      "saveArchive", "export",        "close"}));

    // Each move names the page expected after it, counting from 1. For example, nextPage on the
    // last page and priorPage on the first page stay put.
    const std::pair<const char*, int> moves[] = {{"lastPage", 3}, {"nextPage", 3}, {"priorPage", 2}, {"firstPage", 1},
                                                 {"priorPage", 1}, {"nextPage", 2}};
    for (const auto& [action, page] : moves) {
        trigger(window, action);
        EXPECT_EQ(preview->currentPage(), page) << action;
        EXPECT_EQ(pageBox->value(), page) << action;
    }
    // Setting the box directly moves the view too, not only the toolbar's moves do.
    pageBox->setValue(3);
    EXPECT_EQ(preview->currentPage(), 3);

    trigger(window, "zoomWholePage");
    EXPECT_EQ(preview->fit(), PageView::Fit::WholePage);
    // A fixed zoom of 100 drops any fit, and the zoom buttons then step the factor from 1.0: one
    // step in goes above it, and two steps out go below it.
    trigger(window, "zoom100");
    EXPECT_EQ(preview->fit(), PageView::Fit::None);
    EXPECT_DOUBLE_EQ(preview->zoomFactor(), 1.0);
    trigger(window, "zoomIn");
    EXPECT_GT(preview->zoomFactor(), 1.0);
    trigger(window, "zoomOut");
    trigger(window, "zoomOut");
    EXPECT_LT(preview->zoomFactor(), 1.0);
    trigger(window, "zoomPageWidth");
    EXPECT_EQ(preview->fit(), PageView::Fit::PageWidth);

    // The devices written so far are offered; the document formats are not yet.
    EXPECT_TRUE(child<QAction>(window, "exportPdf")->isEnabled());
    EXPECT_TRUE(child<QAction>(window, "exportSvg")->isEnabled());
    EXPECT_TRUE(child<QAction>(window, "exportHtml")->isEnabled());
    EXPECT_TRUE(child<QAction>(window, "exportExcel")->isEnabled());
    EXPECT_TRUE(child<QAction>(window, "exportRtf")->isEnabled());

    // Closing the window accepts the dialog rather than rejecting it.
    trigger(window, "close");
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST(Preview, SearchFindsAWordOnPageThreeIgnoringCase) {
    const Document doc = threePages();
    PreviewWindow window(doc, {"Meal Days", {}, Zoom::WholePage});
    window.show();
    QApplication::processEvents();
    auto* preview = child<PageView>(window, "preview");
    auto* search = child<QLineEdit>(window, "searchText");
    ASSERT_TRUE(preview && search);

    // Searching in upper case finds "Charlie" on the third page. Note that hit().page counts from
    // 0 while currentPage counts from 1.
    search->setText("CHARLIE");
    trigger(window, "findNext");
    EXPECT_EQ(preview->currentPage(), 3);
    EXPECT_EQ(window.hit().page, 2);
    EXPECT_EQ(window.hit().box, doc.pages[2].items[0].box);
    // Further finds step through the page's items in order and wrap from the last hit back to the
    // first; findPrevious steps back.
    trigger(window, "findNext");
    EXPECT_EQ(window.hit().box, doc.pages[2].items[1].box);
    trigger(window, "findNext"); // round the end to the first again
    EXPECT_EQ(window.hit().box, doc.pages[2].items[0].box);
    trigger(window, "findPrevious");
    EXPECT_EQ(window.hit().box, doc.pages[2].items[1].box);

    search->setText("totals");
    trigger(window, "firstPage");
    trigger(window, "findPrevious"); // backwards from the end of page 1: its own hit
    EXPECT_EQ(window.hit().page, 0);
    // A failed search returns false and leaves the last hit as it was.
    search->setText("Zulu");
    EXPECT_FALSE(window.findNext());
    EXPECT_EQ(window.hit().page, 0); // the last hit stays outlined
}

TEST(Preview, TheOutlineGoesToItsEntrysPage) {
    const Document doc = threePages();
    PreviewWindow window(doc, {"Meal Days", {}, Zoom::WholePage});
    window.show();
    QApplication::processEvents();
    auto* preview = child<PageView>(window, "preview");
    auto* outline = child<QTreeWidget>(window, "outline");
    ASSERT_TRUE(preview && outline);
    // The two depth-0 entries become top-level items, and each depth-1 entry nests under the entry
    // before it.
    ASSERT_EQ(outline->topLevelItemCount(), 2);
    QTreeWidgetItem* year = outline->topLevelItem(0);
    ASSERT_EQ(year->childCount(), 2);
    EXPECT_EQ(year->child(1)->text(0), "February");
    // Clicking an entry goes to its page: index 1 shows as page 2, and "2027" at index 2 shows as
    // page 3.
    emit outline->itemClicked(year->child(1), 0);
    EXPECT_EQ(preview->currentPage(), 2);
    emit outline->itemClicked(outline->topLevelItem(1), 0);
    EXPECT_EQ(preview->currentPage(), 3);
}

TEST(Preview, TheScriptedViewerRecordsWhatWouldBeShown) {
    // Installing the scripted viewer makes it what Viewer::instance() returns, so show is
    // recorded. The instance is cleared at the end so later tests get none.
    ScriptedViewer& viewer = ScriptedViewer::install();
    Viewer::instance().show(threePages(), {"Meal Days", "ReportArchive", Zoom::Actual});
    ASSERT_EQ(viewer.shown().size(), 1);
    EXPECT_EQ(viewer.shown()[0].name, "Meal Days");
    EXPECT_EQ(viewer.shown()[0].pageCount, 3);
    // The second line of the third page's own dump must appear within the recorded dump.
    EXPECT_TRUE(viewer.shown()[0].dump.contains(dumpPage(threePages().pages[2])[1]));
    Viewer::setInstance(nullptr);
}

// A report with no pages (one with no rows that is set to print no page) says where its page would be
// that there is nothing to print and offers no way to move; Print and every export say it too, and
// ask for no file nor write one; so does Save Archive.
TEST(Preview, AReportWithNoPagesSaysThereIsNothingToPrintAndWritesNothing) {
    // A default Document has no pages.
    const Document empty;
    PreviewWindow window(empty, {"Nothing", {}, Zoom::WholePage});
    window.show();
    QApplication::processEvents();
    auto* pageBox = child<QSpinBox>(window, "pageBox");
    ASSERT_TRUE(pageBox);
    // The page box reads "0 of 0" and is disabled, and so are all the moves and finds.
    EXPECT_EQ(pageBox->text(), "0 of 0");
    EXPECT_FALSE(pageBox->isEnabled());
    for (const char* name : {"firstPage", "priorPage", "nextPage", "lastPage", "findNext", "findPrevious"})
        EXPECT_FALSE(child<QAction>(window, name)->isEnabled()) << name;
    child<QLineEdit>(window, "searchText")->setText("anything");
    EXPECT_FALSE(window.findNext());
    EXPECT_EQ(child<PageView>(window, "preview")->currentPage(), 0);
    const QString nothing = "There is nothing to print: the report has no pages.";
    QTemporaryDir dir;
    // Each command gets fresh scripted dialogs with one answer queued for the file or printer it
    // might ask for. Afterwards that answer must still be pending, the only text shown must be the
    // nothing-to-print message, and the directory must stay empty.
    for (const char* command : {"exportPdf", "exportHtml", "exportJpeg", "print", "saveArchive"}) {
        SCOPED_TRACE(command);
        auto& dialogs = pelmo::ui::ScriptedDialogs::install();
        const QString file = dir.filePath(QLatin1String(command) + ".out");
        if (QLatin1String(command) == "print")
            dialogs.answerPrinterToFile(file);
        else
            dialogs.answerSaveFile(pelmo::ui::FileChoice{file, 1});
        trigger(window, command);
        EXPECT_EQ(dialogs.takeTexts().join(" | ").toStdString(), nothing.toStdString());
        EXPECT_EQ(dialogs.pendingAnswers(), 1) << "no file was asked for";
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
    // Removes the scripted dialogs so later tests get no queued answers.
    pelmo::ui::Dialogs::setInstance(nullptr);
    auto* said = child<QLabel>(window, "nothingToPrint");
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->isVisible());
    EXPECT_EQ(said->text(), nothing);
}

// On a screen of 800 x 600 every command of the preview is in reach: on the bar, or in the menu its
// overflow button opens; Export with every export in its menu, which Alt+E opens wherever it is.
TEST(SmallScreenPreview, EveryCommandIsInReach) {
    // The test runs only where the available screen area is at most 800 by 600, and the window is
    // set to fill exactly that area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (area.width() > 800 || area.height() > 600) GTEST_SKIP() << "needs a screen of 800 x 600 pixels";
    const Document doc = threePages();
    PreviewWindow window(doc, {"Meal Days", {}, Zoom::WholePage});
    window.setGeometry(area);
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto* bar = child<QToolBar>(window, "previewTools");
    ASSERT_TRUE(bar);
    // Qt gives a toolbar's overflow button the name qt_toolbar_ext_button. Its menu lists the
    // actions that don't fit, and it is only counted when the button is visible.
    auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    const QList<QAction*> overflow =
        more && more->isVisible() && more->menu() ? more->menu()->actions() : QList<QAction*>();
    QStringList outOfReach;
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) continue;
        const QWidget* shown = bar->widgetForAction(a);
        // A command is on the bar when its widget is visible and lies wholly inside the screen
        // area.
        const bool onBar =
            shown && shown->isVisible() && area.contains(QRect(shown->mapToGlobal(QPoint()), shown->size()));
        // A widget action such as the page box doesn't count as reached through the overflow menu,
        // so it has to fit on the bar itself.
        const bool listed = overflow.contains(a) && !qobject_cast<QWidgetAction*>(a);
        if (!onBar && !listed)
            outOfReach << (a->objectName().isEmpty() && shown ? shown->objectName() : a->objectName());
    }
    EXPECT_EQ(outOfReach.join(", ").toStdString(), "");

    auto* exportItem = child<QAction>(window, "export");
    auto* exportMenu = child<QMenu>(window, "exportMenu");
    ASSERT_TRUE(exportItem && exportMenu);
    // The Export action owns the export menu, which must list every export format in this order.
    EXPECT_EQ(exportItem->menu(), exportMenu);
    QStringList exports;
    for (QAction* a : exportMenu->actions())
        exports << a->objectName();
    EXPECT_EQ(exports, (QStringList{"exportPdf", "exportHtml", "exportXhtml", "exportRtf", "exportExcel",
                                    "exportJpeg", "exportBmp", "exportSvg"}));
    // Alt+E must open the export menu from the window, and the wait allows up to two seconds for
    // it to appear.
    QTest::keyClick(&window, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([exportMenu] { return exportMenu->isVisible(); }, 2000));
    exportMenu->close();
}

TEST(Preview, FindNextMovesToTheHitsPageDrawingThatPageAlone) {
    // A long list: 969 pages of 30 lines, "Oat bran" on three of them.
    Document doc;
    for (int p = 0; p < 969; ++p) {
        Page page;
        page.width = 215900;
        page.height = 279400;
        for (int line = 0; line < 30; ++line)
            page.items.push_back(text(QStringLiteral("Food number %1 of page %2").arg(line).arg(p + 1), 20000 + line * 8000));
        doc.pages.push_back(page);
    }
    for (int p : {4, 499, 967}) doc.pages[size_t(p)].items[size_t(p % 30)].text = "Oat bran, cooked";
    PreviewWindow window(doc, {"Meals", {}, Zoom::PageWidth});
    window.show();
    QApplication::processEvents();
    auto* preview = child<PageView>(window, "preview");
    auto* pageBox = child<QSpinBox>(window, "pageBox");
    child<QLineEdit>(window, "searchText")->setText("OAT BRAN");
    ASSERT_TRUE(preview && pageBox);
    // Each find lands on the next page with the food, counting from 1, and the last find wraps
    // round to page 5. Each find may draw at most the one page it shows, not the pages it passes.
    for (int page : {5, 500, 968, 5}) {
        const int paintedBefore = preview->pagesPainted();
        trigger(window, "findNext");
        EXPECT_EQ(preview->currentPage(), page);
        EXPECT_EQ(pageBox->value(), page);
        EXPECT_EQ(window.hit().box, doc.pages[size_t(page - 1)].items[size_t((page - 1) % 30)].box);
        EXPECT_LE(preview->pagesPainted() - paintedBefore, 1) << page;
    }
    // Going back from page 5 wraps round to the last hit, on page 968.
    trigger(window, "findPrevious");
    EXPECT_EQ(preview->currentPage(), 968);
}

TEST(Preview, PhotosAreDecodedAtTheSizeTheyAreShownAndKeptWithinABound) {
    // Forty camera photos, four to a page, each a picture of its own: one photo, told apart by a
    // comment after its start.
    QImage photo(3000, 2000, QImage::Format_RGB32);
    // At 4 bytes a pixel, a 3000 by 2000 photo takes the 24 MB mentioned below. The white block
    // keeps it from being one flat colour.
    photo.fill(QColor(40, 120, 200));
    QPainter(&photo).fillRect(QRect(300, 200, 900, 600), Qt::white);
    const QByteArray jpeg = imaging::encodeJpeg(photo, 90);
    Document doc;
    for (int p = 0; p < 10; ++p) {
        Page page;
        page.width = 215900;
        page.height = 279400;
        for (int i = 0; i < 4; ++i) {
            const QByteArray comment = QStringLiteral("photo %1").arg(p * 4 + i).toLatin1();
            DrawItem item;
            item.kind = ItemKind::Image;
            // Lays out two photos across and two down, 90000 and 120000 apart.
            item.box = {20000 + (i % 2) * 90000, 20000 + (i / 2) * 120000, 85000, 60000};
            // Splices the comment in after the first two bytes, behind two marker bytes and a
            // two-byte length equal to the comment's size plus two. For example, "photo 39" is 8
            // bytes and is written with length 10. Each photo's bytes then differ while the
            // picture stays the same.
            item.jpeg = jpeg.left(2) + "\xff\xfe" + char(0) + char(comment.size() + 2) + comment + jpeg.mid(2);
            page.items.push_back(item);
        }
        doc.pages.push_back(page);
    }
    // The store is shared, so it is cleared and its decode count is read first, so that only this
    // test's decodes count.
    Pictures& pictures = sharedPictures();
    pictures.clear();
    const int decodesBefore = pictures.decodes();
    PreviewWindow window(doc, {"Album", {}, Zoom::WholePage});
    window.resize(1000, 800);
    window.show();
    QApplication::processEvents();
    // Page 1 was shown at the start; this visits pages 2 to 10 once each, so each of the 40 photos
    // is decoded once.
    for (int page = 2; page <= 10; ++page) {
        window.findChild<QSpinBox*>("pageBox")->setValue(page);
        QApplication::processEvents();
    }
    EXPECT_EQ(pictures.decodes() - decodesBefore, 40);
    // A page under 800 pixels high shows a photo of at most a few hundred pixels a side: four
    // of them take about a megabyte, where the photos themselves take 24 MB each.
    EXPECT_LT(pictures.peakBytes(), 4 * 1024 * 1024);
    // Going back to page 1 must draw its photos from the store without decoding them again.
    window.findChild<QSpinBox*>("pageBox")->setValue(1);
    QApplication::processEvents();
    EXPECT_EQ(pictures.decodes() - decodesBefore, 40); // drawn again from what is kept
}

TEST(Preview, APageIsDrawnOnceAndEachPaintPaintsFromItsPicture) {
    const Document doc = threePages();
    PreviewWindow window(doc, {"Meal Days", {}, Zoom::Actual});
    window.resize(700, 500);
    window.show();
    QApplication::processEvents();
    auto* preview = child<PageView>(window, "preview");
    ASSERT_TRUE(preview);
    // Keeps the first view and the count of pages drawn, to compare with after scrolling.
    const QImage first = preview->viewport()->grab().toImage();
    const int drawn = preview->pagesPainted();
    EXPECT_GE(drawn, 1);
    // Painted again, scrolled by the mouse wheel and back, covered and shown: not drawn again, and
    // what is shown is the page as it was drawn.
    QScrollBar* bar = preview->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    for (int step = 0; step < 3; ++step) {
        // A wheel turn of -120 scrolls down one step. Each step is followed by a repaint, which
        // must paint from the page already drawn.
        QWheelEvent wheel(QPointF(100, 100), preview->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview->viewport(), &wheel);
        preview->viewport()->repaint();
    }
    EXPECT_GT(bar->value(), 0);
    // Back at the top, the viewport must match the first grab pixel for pixel, and no page may
    // have been drawn again.
    bar->setValue(0);
    preview->viewport()->repaint();
    EXPECT_EQ(preview->viewport()->grab().toImage(), first);
    EXPECT_EQ(preview->pagesPainted(), drawn);

    // Drawn again when what it shows changes: its size, its page, a hit outlined on it.
    preview->zoomIn();
    preview->viewport()->repaint();
    EXPECT_EQ(preview->pagesPainted(), drawn + 1);
    trigger(window, "nextPage");
    preview->viewport()->repaint();
    EXPECT_EQ(preview->pagesPainted(), drawn + 2);
    child<QLineEdit>(window, "searchText")->setText("Totals");
    trigger(window, "findNext");
    preview->viewport()->repaint();
    EXPECT_EQ(preview->pagesPainted(), drawn + 3);
    preview->viewport()->repaint();
    EXPECT_EQ(preview->pagesPainted(), drawn + 3);
}

TEST(Preview, APageZoomedFarInIsDrawnForThePartInViewAlone) {
    const Document doc = threePages();
    PreviewWindow window(doc, {"Meal Days", {}, Zoom::Actual});
    window.resize(700, 500);
    window.show();
    QApplication::processEvents();
    auto* preview = child<PageView>(window, "preview");
    ASSERT_TRUE(preview);
    preview->setZoomFactor(8); // the page 6,500 pixels wide: 230 MB whole
    preview->viewport()->repaint();
    // Grabbing the viewport must not draw the page again.
    const int drawn = preview->pagesPainted();
    const QImage shown = preview->viewport()->grab().toImage();
    EXPECT_EQ(preview->pagesPainted(), drawn);
    // What is in view is the page as a whole drawing of it at that size shows it.
    QImage whole(shown.size(), QImage::Format_RGB32);
    whole.fill(preview->viewport()->palette().color(QPalette::Dark));
    {
        QPainter painter(&whole);
        const double scale = preview->zoomFactor();
        // At scroll zero the page starts 10 pixels in from the viewport's corner. Its size in
        // pixels is its width and height divided by 25400 per inch, times the dpi, times the zoom.
        const QRectF target(10 - preview->horizontalScrollBar()->value(), 10 - preview->verticalScrollBar()->value(),
                            215900 / 25400.0 * preview->logicalDpiX() * scale, 279400 / 25400.0 * preview->logicalDpiY() * scale);
        painter.fillRect(target, Qt::white);
        paintPage(doc.pages[0], painter, target);
    }
    // The view, drawn for its visible part alone, must match the whole drawing exactly.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), whole);
    // Scrolling 200 pixels brings a new part into view, so the page is drawn once more for it.
    preview->verticalScrollBar()->setValue(preview->verticalScrollBar()->value() + 200);
    preview->viewport()->repaint();
    EXPECT_EQ(preview->pagesPainted(), drawn + 1);
}
