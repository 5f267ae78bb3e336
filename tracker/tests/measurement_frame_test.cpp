/*
 * Tests MeasurementFrame, the panel of body-measurement boxes beside a man's or woman's picture.
 * Entering a box draws lime marks at its site on the picture and shows a tip, and leaving it
 * restores both. The frame also takes captions and values from a PersonShown, and its help button
 * opens a local help page through the replaceable URL opener. The pictures are compared as RGB32
 * images pixel by pixel, so any change outside a mark's outline fails.
 */
#include "tracker/measurement_frame.h"

#include "platform/ui/links.h"
#include "platform/ui/scripted_dialogs.h"
#include "testsupport/qt_print.h"
#include "testsupport/test_program_folder.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace pelmo::tracker {
namespace {

using hooks::MeasurementBox;

// The pure green in which the frame draws site marks.
const QColor Lime(0, 255, 0);

// Converted to RGB32 so that pixels and whole images compare the same whatever format the pixmap
// holds.
QImage image1(const MeasurementFrame& frame) {
    return frame.findChild<QLabel*>("Image1")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

QString tip(const MeasurementFrame& frame) {
    return frame.findChild<QLabel*>("Label1")->text();
}

// One picture, one box, the marks expected for them and the tip shown.
struct MarkCase {
    const char* name;
    MeasurementBox box;
    bool male;
    std::vector<QRect> marks; // corners (x1, y1) and (x2, y2) as the site table gives them
    // Pen width of the outline; it sets how far changed pixels may reach past each rectangle.
    int pen;
    int limeAcrossMiddle; // lime pixels on the middle row of a tall mark show its pen's width; 0: not checked
    // Exact tip text expected while the box is marked.
    const char* tip;
};

// Height marks one tall thin rectangle, and the wrist marks three small ones stepped diagonally.
const MarkCase MarkCases[] = {
    {"a man's height",
     MeasurementBox::Height,
     true,
     {QRect(QPoint(110, 3), QPoint(113, 250))},
     2,
     4,
     "The Height is a required field. It is used in several calculations. "},
    {"a woman's height",
     MeasurementBox::Height,
     false,
     {QRect(QPoint(110, 14), QPoint(113, 255))},
     2,
     4,
     "The Height is a required field. It is used in several calculations. "},
    {"a man's right wrist",
     MeasurementBox::RightWrist,
     true,
     {QRect(QPoint(15, 110), QPoint(18, 113)), QRect(QPoint(18, 113), QPoint(21, 116)),
      QRect(QPoint(21, 116), QPoint(24, 119))},
     3,
     0,
     "This measurement is required. It is used in one calculation."},
    {"a woman's waist",
     MeasurementBox::Waist,
     false,
     {QRect(QPoint(66, 102), QPoint(95, 105))},
     3,
     0,
     "Your waist measurement should be taken at the smaller section of your natural waist, usually located "
     "just "
     "above the belly button. This is a required field, used in some calculations."},
};

// Covers both sexes and both a single mark and several marks.
TEST(MeasurementFrame, MarksTheSiteOfTheEnteredBoxOnThePersonsPictureAndLeavingRestoresIt) {
    for (const MarkCase& c : MarkCases) {
        SCOPED_TRACE(c.name);
        MeasurementFrame frame;
        frame.ShowBodyPicture(c.male);
        const QImage clean = image1(frame);
        // Both body pictures are 161 × 267.
        ASSERT_EQ(clean.size(), QSize(161, 267));

        frame.markSite(c.box);
        const QImage marked = image1(frame);
        EXPECT_EQ(tip(frame).toStdString(), c.tip);
        for (const QRect& m : c.marks)
            EXPECT_EQ(QColor(marked.pixel(m.topLeft())), Lime) << m.x() << "," << m.y();
        // Every changed pixel belongs to a mark's outline (half the pen on either side) or its white inside.
        const int half = (c.pen + 1) / 2;
        // Counts changed pixels that fall outside every mark's allowed area.
        int outside = 0;
        for (int y = 0; y < clean.height(); ++y)
            for (int x = 0; x < clean.width(); ++x)
                if (marked.pixel(x, y) != clean.pixel(x, y)) {
                    bool inMark = false;
                    for (const QRect& m : c.marks)
                        inMark = inMark || m.adjusted(-half, -half, half - 1, half - 1).contains(x, y);
                    outside += inMark ? 0 : 1;
                }
        EXPECT_EQ(outside, 0);
        // A tall mark crossed at its middle row shows only its two side edges, each one pen wide:
        // 2 × 2 = 4 lime pixels.
        if (c.limeAcrossMiddle) {
            int lime = 0;
            for (int x = 0; x < clean.width(); ++x)
                lime += QColor(marked.pixel(x, c.marks.front().center().y())) == Lime ? 1 : 0;
            EXPECT_EQ(lime, c.limeAcrossMiddle);
        }

        // Clearing restores the clean picture exactly and empties the tip.
        frame.clearSite();
        EXPECT_EQ(image1(frame), clean);
        EXPECT_TRUE(tip(frame).isEmpty());
    }
}

// A new frame shows the woman; asking for the man shows the picture held in Image5.
TEST(MeasurementFrame, StartsWithTheWomanAndShowsThePictureTheHostAsksFor) {
    MeasurementFrame frame;
    const QImage woman = image1(frame);
    frame.ShowBodyPicture(true);
    const QImage man = image1(frame);
    EXPECT_NE(man, woman);
    EXPECT_EQ(man,
              frame.findChild<QLabel*>("Image5")->pixmap().toImage().convertToFormat(QImage::Format_RGB32));
    frame.ShowBodyPicture(false);
    EXPECT_EQ(image1(frame), woman);
}

TEST(MeasurementFrame, FocusMovingThroughTheBoxesMarksAndClearsInTheTabOrder) {
    MeasurementFrame frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Starts in the date edit, so the first Tab stops are used up inside its sections.
    frame.dateEdit()->setFocus();
    const QImage clean = image1(frame);
    // Tab first walks the date's own sections.
    for (int i = 0; i < 5 && QApplication::focusWidget() == frame.dateEdit(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    QStringList order;
    // Records fourteen focus stops and checks at each one that only measurement spin boxes show a
    // tip and change the picture.
    for (int i = 0; i < 14; ++i) {
        if (i > 0) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // A spin box's inner edit has no object name, so the walk climbs to the nearest named
        // parent.
        while (focused && focused->objectName().isEmpty())
            focused = focused->parentWidget(); // the edit inside a spin box
        order << (focused ? focused->objectName() : QString());
        const bool inBox = order.back().startsWith("cxSpinEdit");
        EXPECT_EQ(!tip(frame).isEmpty(), inBox) << order.back().toStdString();
        EXPECT_EQ(image1(frame) != clean, inBox) << order.back().toStdString();
    }
    // The focus order differs from the numeric order of the names: 17 comes after 20, and 28
    // before 26.
    EXPECT_EQ(order,
              (QStringList{"cxSpinEdit18", "cxSpinEdit19", "cxSpinEdit20", "cxSpinEdit17", "cxSpinEdit21",
                           "cxSpinEdit22", "cxSpinEdit23", "cxSpinEdit24", "cxSpinEdit25", "cxSpinEdit28",
                           "cxSpinEdit26", "cxTextEdit9", "cxButton34", "cxButton35"}));
}

// A default PersonShown gives inch captions, and setting english to false switches them to cm.
TEST(MeasurementFrame, TakesCaptionsAndValuesFromTheHostAndOpensItsHelpTopic) {
    MeasurementFrame frame;
    pelmo::hooks::PersonShown person;
    person.lengths[size_t(MeasurementBox::Neck)] = 15.25;
    frame.showPerson(person);
    EXPECT_EQ(frame.findChild<QLabel*>("Label18")->text(), "Neck in");
    EXPECT_EQ(frame.findChild<QLabel*>("Label30")->text(), "Lower Abdomen in");
    person.english = false;
    frame.showPerson(person);
    EXPECT_EQ(frame.findChild<QLabel*>("Label101")->text(), "Right Wrist cm");
    // The neck length lands in cxSpinEdit21, and value() reads it back from there.
    EXPECT_DOUBLE_EQ(frame.findChild<QDoubleSpinBox*>("cxSpinEdit21")->value(), 15.25);
    EXPECT_DOUBLE_EQ(frame.value(MeasurementBox::Neck), 15.25);
    EXPECT_EQ(frame.findChild<QLineEdit*>("cxTextEdit9")->maxLength(), 80);

    // Dialogs are scripted so any message box is logged instead of shown; the log must stay empty.
    ui::ScriptedDialogs& dialogs = ui::ScriptedDialogs::install();
    // An empty program folder, with only the help page created below it.
    test::TestProgramFolder folder(test::TestProgramFolder::Data::None);
    ASSERT_TRUE(QDir(folder.path()).mkpath("help"));
    QFile page(folder.filePath("help/measurementstracking.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QUrl opened;
    // Records the URL instead of opening it, and reports success.
    ui::setUrlOpener([&opened](const QUrl& url) {
        opened = url;
        return true;
    });
    frame.findChild<QPushButton*>("cxButton34")->click();
    // Restores the default opener so later tests are not affected.
    ui::setUrlOpener({});
    EXPECT_EQ(opened, QUrl::fromLocalFile(page.fileName()));
    // The help page exists, so no error dialog was needed.
    EXPECT_TRUE(dialogs.log().isEmpty());
}

} // namespace
} // namespace pelmo::tracker
