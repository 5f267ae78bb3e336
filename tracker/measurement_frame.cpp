/*
 * Builds the measurement entry frame. The left side holds a date, one spin box per body
 * measurement, notes and the add button, and the right side holds a body picture that marks where
 * the focused measurement is taken. The Sites table drives all of it. The constructor lays out and
 * names a caption and a box for each entry in table order, and eventFilter maps a box's focus back
 * to its entry. Focus-in copies the clean man or woman picture, paints that site's rectangles on
 * the copy and shows its tip, while focus-out restores the clean picture. male_ picks both the
 * picture and which rectangle set is drawn, so ShowBodyPicture or showPerson should set it before
 * a box is marked.
 */
#include "tracker/measurement_frame.h"

#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/nullable_spin_box.h"
#include "platform/ui/widgets.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelmo::tracker {

using hooks::MeasurementBox;
using ui::newLabel;

namespace {

// Two opposite corners of one mark in picture pixels. markSite stops the rectangle one pixel short
// of (x2, y2), so {57, 123, 105, 126} paints x 57 to 104 and y 123 to 125.
struct Mark {
    int x1, y1, x2, y2;
};

// Where each measurement is taken, in the pixels of the two pictures, and what the tip says.
struct Site {
    // box indexes boxes_ and captions_, and spinEdit and label are the object names given to the
    // spin box and to its caption.
    MeasurementBox box;
    const char* spinEdit;
    const char* label;
    const char* caption; // of the design; the host puts the person's unit in
    // Pen width in pixels of the green outline: Height uses 2 on its tall thin bar, every other
    // entry uses 3.
    int pen;
    // Up to three rectangles per picture. The bicep, forearm and wrist entries step three small
    // squares along the limb.
    std::array<Mark, 3> woman;
    std::array<Mark, 3> man;
    int marks; // rectangles used of each array
    const char* tip;
};

// In the order of the frame's tab order.
const Site Sites[] = {
    {MeasurementBox::Buttocks,
     "cxSpinEdit18",
     "Label14",
     "Buttocks/Hips cm",
     3,
     {{{57, 123, 105, 126}}},
     {{{57, 119, 105, 122}}},
     1,
     "Your buttocks/hip measurement should be taken at your hips on the widest part of your buttocks. This "
     "is a "
     "required field and is used in calculations."},
    {MeasurementBox::Chest,
     "cxSpinEdit19",
     "Label16",
     "Chest cm",
     3,
     {{{57, 79, 105, 82}}},
     {{{57, 68, 105, 71}}},
     1,
     "The Chest is informational only; it is not used in calculations. "},
    {MeasurementBox::Height,
     "cxSpinEdit20",
     "Label12",
     "Height cm",
     2,
     {{{110, 14, 113, 255}}},
     {{{110, 3, 113, 250}}},
     1,
     "The Height is a required field. It is used in several calculations. "},
    {MeasurementBox::LowerAbdomen,
     "cxSpinEdit17",
     "Label30",
     "Lower Abdomen",
     3,
     {{{57, 110, 105, 113}}},
     {{{57, 109, 105, 112}}},
     1,
     "This is the abdomen circumference at the level of the belly button. It is used in several "
     "calculations."},
    {MeasurementBox::Neck,
     "cxSpinEdit21",
     "Label18",
     "Neck cm",
     3,
     {{{72, 53, 90, 55}}},
     {{{72, 44, 90, 47}}},
     1,
     "This measurement is the neck circumference below the larynx (Adam's apple). It is used in some "
     "calculations."},
    {MeasurementBox::RightBicep,
     "cxSpinEdit22",
     "Label20",
     "Right Bicep cm",
     3,
     {{{44, 82, 47, 85}, {47, 85, 50, 88}, {50, 88, 53, 91}}},
     {{{39, 75, 42, 78}, {42, 78, 45, 81}, {45, 81, 48, 84}}},
     3,
     "This measurement is informational only. It is not used in calculations."},
    {MeasurementBox::RightCalf,
     "cxSpinEdit23",
     "Label22",
     "Right Calf cm",
     3,
     {{{60, 201, 79, 203}}},
     {{{52, 201, 72, 203}}},
     1,
     "The calf measurement is informational only. It is not used in any calculations."},
    {MeasurementBox::RightForearm,
     "cxSpinEdit24",
     "Label24",
     "Right Forearm cm",
     3,
     {{{26, 102, 29, 105}, {29, 105, 32, 108}, {32, 108, 35, 111}}},
     {{{25, 93, 28, 95}, {28, 96, 31, 98}, {32, 99, 36, 101}}},
     3,
     "This measurement is informational only. It is not used in calculations."},
    {MeasurementBox::RightThigh,
     "cxSpinEdit25",
     "Label26",
     "Right Thigh cm",
     3,
     {{{52, 155, 80, 158}}},
     {{{52, 147, 80, 150}}},
     1,
     "The right thigh measurement is informational only. It is not used in any calculations."},
    {MeasurementBox::RightWrist,
     "cxSpinEdit28",
     "Label101",
     "Right Wrist cm",
     3,
     {{{14, 112, 17, 115}, {17, 115, 20, 118}, {20, 118, 23, 121}}},
     {{{15, 110, 18, 113}, {18, 113, 21, 116}, {21, 116, 24, 119}}},
     3,
     "This measurement is required. It is used in one calculation."},
    {MeasurementBox::Waist,
     "cxSpinEdit26",
     "Label28",
     "Waist cm",
     3,
     {{{66, 102, 95, 105}}},
     {{{62, 96, 100, 99}}},
     1,
     "Your waist measurement should be taken at the smaller section of your natural waist, usually located "
     "just "
     "above the belly button. This is a required field, used in some calculations."},
};

// Linear search over the eleven entries. A box with no entry gets the first one, Buttocks, rather
// than failing.
const Site& siteOf(MeasurementBox box) {
    for (const Site& s : Sites)
        if (s.box == box) return s;
    return Sites[0];
}

// Loads a resource picture and converts it to 32-bit RGB, the format that markSite's copies are
// painted in. A picture that fails to load gives a null image.
QImage loadPicture(const char* path) {
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

MeasurementFrame::MeasurementFrame(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Frame41"));
    // Both pictures are loaded once, and every shown picture is a copy of one of them, so marks
    // never build up on these originals.
    man_ = loadPicture(":/tracker/man.bmp");
    woman_ = loadPicture(":/tracker/woman.bmp");

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel12"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* heading = newLabel(panel, "cxLabel7", QStringLiteral("Add your measurements here"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    dateLabel_ = newLabel(panel, "Label48", QStringLiteral("Date"));
    dateEdit_ = new QDateEdit(QDate::currentDate(), panel);
    dateEdit_->setObjectName(QStringLiteral("cxDateEdit10"));
    dateEdit_->setCalendarPopup(true);
    dateEdit_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* today = new QToolButton(panel);
    today->setObjectName(QStringLiteral("cxDateEdit10Today"));
    today->setText(QStringLiteral("Today"));
    // NoFocus keeps Today out of the tab chain set at the end, so tabbing goes from the date
    // straight to the first box.
    today->setFocusPolicy(Qt::NoFocus);
    connect(today, &QToolButton::clicked, dateEdit_, [this] { dateEdit_->setDate(QDate::currentDate()); });

    auto* grid = new QGridLayout(panel);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(dateLabel_, 1, 0, 1, 2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dateEdit_);
    dateRow->addWidget(today);
    dateRow->addStretch();
    grid->addLayout(dateRow, 2, 0, 1, 2);

    // Two columns of boxes, each under its caption, in tab order.
    const int perColumn = 6;
    // i counts entries in Sites order, six per column, with captions on rows 3 to 13 and boxes one
    // row below. i = 7 (RightForearm) gives row 3 + 2 * 1 = 5 and column 1, with its box on row 6.
    // The eleven entries fill six rows in column 0 and five in column 1.
    int i = 0;
    for (const Site& s : Sites) {
        auto* caption = newLabel(panel, s.label, QString::fromLatin1(s.caption));
        auto* spin = new ui::NullableSpinBox(panel);
        spin->setObjectName(QString::fromLatin1(s.spinEdit));
        spin->setDecimals(2);
        spin->setRange(0, 99999.99);
        spin->setAccelerated(true);
        spin->setStyleSheet(QStringLiteral("QDoubleSpinBox:hover { background-color: lime; }"));
        // The frame watches each box's focus so it can mark and clear the picture.
        spin->installEventFilter(this);
        // Slots are indexed by the box's enum value, not by table order. showPerson reads every
        // slot from 0 to MeasurementBoxCount - 1, so each enum value needs an entry in Sites.
        boxes_[size_t(s.box)] = spin;
        captions_[size_t(s.box)] = caption;
        const int row = 3 + 2 * (i % perColumn), column = i / perColumn;
        grid->addWidget(caption, row, column);
        grid->addWidget(spin, row + 1, column);
        ++i;
    }
    // The first row below the last box pair is 3 + 2 * 6 = 15. The notes caption goes on row 15,
    // the notes on 16 and the buttons on 17.
    const int below = 3 + 2 * perColumn;
    grid->addWidget(newLabel(panel, "Label99", QStringLiteral("Notes:")), below, 0, 1, 2);
    notes_ = new QLineEdit(panel);
    notes_->setObjectName(QStringLiteral("cxTextEdit9"));
    notes_->setMaxLength(80);
    grid->addWidget(notes_, below + 1, 0, 1, 2);
    auto* help = ui::newButton(panel, QStringLiteral("cxButton34"), QStringLiteral("&Help"));
    addButton_ = ui::newButton(panel, QStringLiteral("cxButton35"), QStringLiteral("&Add This Entry"),
                               QStringLiteral("Add your new entry to the Measurements grid"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(addButton_);
    grid->addLayout(buttons, below + 2, 0, 1, 2);
    connect(help, &QPushButton::clicked, this, pelmo::ui::guarded(this, &MeasurementFrame::showHelp));

    tipLabel = newLabel(this, "Label1");
    tipLabel->setWordWrap(true);
    tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Four lines of height are reserved up front so that room for a wrapped tip exists before any
    // tip is shown.
    tipLabel->setMinimumHeight(tipLabel->fontMetrics().lineSpacing() * 4);

    bodyPicture = newLabel(this, "Image1");
    // Sized from the man picture, and Image1 keeps that size whichever picture it shows.
    bodyPicture->setFixedSize(man_.size());
    // Image5 and Image6 hold the clean pictures but stay hidden; only Image1 shows a picture.
    manPicture = newLabel(this, "Image5");
    manPicture->setPixmap(QPixmap::fromImage(man_));
    manPicture->hide();
    womanPicture = newLabel(this, "Image6");
    womanPicture->setPixmap(QPixmap::fromImage(woman_));
    womanPicture->hide();
    // Starts on the woman, matching male_ = false, until the host shows a person.
    showPicture(woman_);

    auto* left = new QVBoxLayout;
    left->addWidget(panel);
    left->addWidget(tipLabel);
    left->addStretch();
    auto* picture = new QVBoxLayout;
    picture->addWidget(bodyPicture);
    picture->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addLayout(picture);

    // Tab chain: date, then the boxes in Sites order, then notes, Help and Add.
    QWidget* previous = dateEdit_;
    for (const Site& s : Sites) {
        QWidget::setTabOrder(previous, boxes_[size_t(s.box)]);
        previous = boxes_[size_t(s.box)];
    }
    QWidget::setTabOrder(previous, notes_);
    QWidget::setTabOrder(notes_, help);
    QWidget::setTabOrder(help, addButton_);
}

// Reads the box's value() directly; entry is the call that tells an empty box apart.
double MeasurementFrame::value(MeasurementBox box) const {
    return boxes_[size_t(box)]->value();
}

std::optional<double> MeasurementFrame::entry(MeasurementBox box) const {
    return boxes_[size_t(box)]->number();
}

// Shows the clean picture, which also drops any mark, and leaves the tip label as it is.
void MeasurementFrame::ShowBodyPicture(bool male) {
    male_ = male;
    showPicture(male ? man_ : woman_);
}

// Captions come from person.measurementCaption and values from person.lengths, both indexed by the
// box enum in the same way as boxes_.
void MeasurementFrame::showPerson(const hooks::PersonShown& person) {
    ShowBodyPicture(person.male);
    for (int i = 0; i < hooks::MeasurementBoxCount; ++i) {
        const auto box = MeasurementBox(i);
        captions_[size_t(i)]->setText(person.measurementCaption(box));
        boxes_[size_t(i)]->setNumber(person.lengths[size_t(i)]);
    }
}

// shown_ keeps the image behind Image1 so that shownPicture returns it with any marks.
void MeasurementFrame::showPicture(const QImage& picture) {
    shown_ = picture;
    bodyPicture->setPixmap(QPixmap::fromImage(shown_));
}

void MeasurementFrame::markSite(MeasurementBox box) {
    const Site& site = siteOf(box);
    // A copy of the clean picture. QImage shares its data until the painter writes, so man_ and
    // woman_ stay unmarked.
    QImage marked = male_ ? man_ : woman_;
    {
        // The painter lives in its own block so that painting has ended before the image is shown.
        QPainter p(&marked);
        // A green outline of the site's pen width, filled white, so each rectangle shows as a
        // white bar on the body.
        p.setPen(QPen(QColor(0, 255, 0), site.pen));
        p.setBrush(Qt::white);
        for (int i = 0; i < site.marks; ++i) {
            const Mark& m = male_ ? site.man[size_t(i)] : site.woman[size_t(i)];
            // The corners bound the rectangle; its right and bottom edges lie inside them.
            p.drawRect(QRect(QPoint(m.x1, m.y1), QPoint(m.x2 - 1, m.y2 - 1)));
        }
    }
    showPicture(marked);
    tipLabel->setText(QString::fromLatin1(site.tip));
}

void MeasurementFrame::clearSite() {
    showPicture(male_ ? man_ : woman_);
    tipLabel->clear();
}

void MeasurementFrame::showHelp() {
    ui::HelpRouter::showTopic(QStringLiteral("MeasurementsTracking"));
}

// Only focus changes of the boxes matter here. Every event still passes on to QFrame::eventFilter,
// so nothing is swallowed and the boxes behave as normal.
bool MeasurementFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The watched object is matched against each entry's box; focus events of any other object
        // go through the loop unmatched.
        for (const Site& s : Sites)
            if (watched == boxes_[size_t(s.box)]) {
                if (event->type() == QEvent::FocusIn)
                    markSite(s.box);
                else
                    clearSite();
                break;
            }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace pelmo::tracker
