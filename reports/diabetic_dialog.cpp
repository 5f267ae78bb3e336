/*
 * Builds the "Diabetic Report Setup" dialog: one grid row per entry of Rows, each with an include
 * box (or a plain label), a colour swatch, a "use color bands" box and a border box. The
 * constructor wires each swatch to a colour picker and each border box to its swatch's outline,
 * then registers every box and swatch with the window-state storage so choices persist in
 * pDiabRep.ini. The range hooks seed the From date from the located person's data. acceptSetup
 * checks the person and the range, then copies dates, include flags and bands into the module's
 * state and sets DiabeticAccepted, which askSetup reads after the modal run.
 */
#include "reports/diabetic_dialog.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "reports/diabetic_report.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace pelmo::reports {

namespace {

// One row of the dialog, in the order of DiabeticRow.
struct RowDesign {
    const char* includeBox; // none: the row names its band with a label
    const char* caption;
    bool included;
    const char* swatch;
    const char* useColourBox;
    const char* borderBox;
    const char* band; // as the hints name it
    QRgb colour;
};
// Index r of Rows, Included, rows_ and state.DiabeticBands all name the same row, so the four must
// keep the DiabeticRow order; the Ketosis tooltip also picks its row by that index.
const RowDesign Rows[DiabeticRowCount] = {
    {"cxCheckBox1", "Meals", true, "Shape1", "cxCheckBox5", "cxCheckBox11", "meal", 0xFFFFFFC0},
    {"cxCheckBox2", "Medications", true, "Shape2", "cxCheckBox6", "cxCheckBox12", "medication", 0xFFFFE0E0},
    {"cxCheckBox3", "Blood Glucose", true, "Shape3", "cxCheckBox7", "cxCheckBox13", "glucose", 0xFFD8E8FF},
    {"cxCheckBox4", "Exercise", false, "Shape4", "cxCheckBox8", "cxCheckBox14", "exercise", 0xFFD8F5D8},
    {nullptr, "Nutritional Goals", false, "Shape10", "cxCheckBox9", "cxCheckBox15", "nutritional goals", 0xFFE8E0F8},
    {nullptr, "Report Title", false, "Shape11", "cxCheckBox10", "cxCheckBox16", "report title", 0xFFC0F0F0},
    {"cxCheckBox17", "Ketosis", false, "Shape13", "cxCheckBox18", "cxCheckBox19", "ketosis", 0xFFFFE8C8},
};
// The include flags of the rows that have a box.
bool ReportState::* const Included[DiabeticRowCount] = {
    &ReportState::DiabeticMeals,    &ReportState::DiabeticMedications, &ReportState::DiabeticGlucose,
    &ReportState::DiabeticExercise, nullptr,                           nullptr,
    &ReportState::DiabeticKetosis,
};

// The values saved under each swatch's ".Pen.Style" key. On load, any stored style other than
// ClearPen turns the outline on.
const char SolidPen[] = "psSolid";
const char ClearPen[] = "psClear";

// The object name is the key under which the window state saves the box's checked state, so it
// must stay unique and unchanged. An empty hint leaves the box without a tooltip.
QCheckBox* newCheckBox(QWidget* parent, const char* name, const QString& caption, bool checked,
                       const QString& hint = {}) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    if (!hint.isEmpty()) box->setToolTip(hint);
    return box;
}

} // namespace

// outlined_ starts true, which matches the border boxes being created checked, so swatch and box
// agree before any toggle.
ColourSwatch::ColourSwatch(const QString& objectName, const QColor& colour, QWidget* parent)
    : QFrame(parent), colour_(colour) {
    setObjectName(objectName);
    setFixedSize(48, 18);
    setCursor(Qt::PointingHandCursor);
}

void ColourSwatch::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

void ColourSwatch::setOutlined(bool outlined) {
    outlined_ = outlined;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An invalid colour paints no fill, leaving the frame's own background showing.
    painter.setBrush(colour_.isValid() ? QBrush(colour_) : QBrush(Qt::NoBrush));
    painter.setPen(outlined_ ? QPen(Qt::black) : QPen(Qt::NoPen));
    // Shrinking by one pixel keeps the pen's right and bottom edges inside the widget; with the
    // full rect those two sides of the outline would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Emits only for a left-button release inside the swatch, so a press that is dragged off and
    // released outside does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

DiabeticSetupDialog::DiabeticSetupDialog(ReportDataModule& dm, QWidget* parent)
    : SetupDialog(dm, QStringLiteral("FormDiabetic"), QStringLiteral("Diabetic Report Setup"), parent) {
    hideIntro();
    range_ = newRange();

    auto* items = new QGroupBox(QStringLiteral("Select which items to include in report"), this);
    items->setObjectName(QStringLiteral("cxGroupBox2"));
    auto* grid = new QGridLayout(items);
    for (int r = 0; r < DiabeticRowCount; ++r) {
        const RowDesign& design = Rows[r];
        Row& row = rows_[size_t(r)];
        const QString band = QString::fromLatin1(design.band);
        const QString caption = QString::fromLatin1(design.caption);
        // Rows without an include box get a label named after the swatch plus "Label" and leave
        // row.include null; the storage loop and acceptSetup both rely on that null.
        if (design.includeBox) {
            row.include = newCheckBox(items, design.includeBox, caption, design.included);
            grid->addWidget(row.include, r, 0);
        } else {
            grid->addWidget(ui::newLabel(items, QStringLiteral("%1Label").arg(QString::fromLatin1(design.swatch)), caption),
                            r, 0);
        }
        row.swatch = new ColourSwatch(QString::fromLatin1(design.swatch), QColor::fromRgba(design.colour), items);
        row.swatch->setToolTip(r == int(DiabeticRow::Ketosis) ? QStringLiteral("Click here to set the color on the ketosis band")
                                                              : QStringLiteral("Click here to set color"));
        grid->addWidget(row.swatch, r, 1);
        // Both boxes start checked. The border box is then restored from storage, and a change of
        // state reaches the swatch through the toggled connection below.
        row.useColour = newCheckBox(
            items, design.useColourBox, QStringLiteral("use color bands"), true,
            QStringLiteral("Select this if you wish to print the %1 band in the color on the right").arg(band));
        grid->addWidget(row.useColour, r, 2);
        row.border = newCheckBox(items, design.borderBox, QStringLiteral("border"), true,
                                 QStringLiteral("Select this if you wish to print a border around the %1 band").arg(band));
        grid->addWidget(row.border, r, 3);

        ColourSwatch* swatch = row.swatch;
        connect(swatch, &ColourSwatch::clicked, this, ui::guarded([this, swatch] { pickColour(swatch); }));
        // toggled fires only on a real change, so setChecked with the current state leaves the
        // outline alone.
        connect(row.border, &QCheckBox::toggled, swatch, [swatch](bool on) { swatch->setOutlined(on); });
    }
    // Stretching the empty fifth column keeps the four used columns packed to the left.
    grid->setColumnStretch(4, 1);

    // finish returns the storage the keys are added to. Keys are the object name plus a property
    // suffix, for example "cxCheckBox5.Checked" or "Shape1.Brush.Color".
    ui::WindowState* storage = finish({range_, items}, QStringLiteral("pDiabRep.ini"));
    for (const Row& row : rows_) {
        for (QCheckBox* box : {row.include, row.useColour, row.border}) {
            if (!box) continue;
            storage->addBool(
                box->objectName() + QStringLiteral(".Checked"), [box] { return box->isChecked(); },
                [box](bool on) { box->setChecked(on); });
        }
        ColourSwatch* swatch = row.swatch;
        storage->addColor(
            swatch->objectName() + QStringLiteral(".Brush.Color"), [swatch] { return swatch->colour(); },
            [swatch](const QColor& colour) { swatch->setColour(colour); });
        // The outline is saved on its own key, apart from the border box's checked state, and both
        // setters write the same outline.
        storage->addString(
            swatch->objectName() + QStringLiteral(".Pen.Style"),
            [swatch] { return QString::fromLatin1(swatch->outlined() ? SolidPen : ClearPen); },
            [swatch](const QString& style) { swatch->setOutlined(style != QLatin1String(ClearPen)); });
    }
}

bool DiabeticSetupDialog::askSetup(QWidget* parent) {
    // Cleared first so that Cancel or closing the window reports false; only acceptSetup sets it
    // again.
    dm_.state.DiabeticAccepted = false;
    ui::execAbove(*this, parent);
    return dm_.state.DiabeticAccepted;
}

void DiabeticSetupDialog::setFromFor(int personKey) {
    // The first table that gives the person a day span wins. With no meal days but glucose
    // readings, From is the first glucose day; with neither, it falls back to seven days before
    // today.
    for (db::Table* table : {&dm_.PersonDays_tbl, &dm_.Glucose_tbl})
        if (const std::optional<DaySpan> days = dm_.personDaySpan(*table, personKey)) {
            range_->setFrom(days->first);
            return;
        }
    range_->setFrom(QDate::currentDate().addDays(-7));
}

void DiabeticSetupDialog::prepareRange() {
    const QDate today = QDate::currentDate();
    const std::optional<int> key = locatedPerson();
    // Without a located person, the user is told and both ends are set to today.
    if (!key) {
        sayNotLocated();
        range_->setRange(today, today);
        return;
    }
    setFromFor(*key);
    range_->setTo(today);
}

// Only From follows a newly picked person; To keeps whatever it holds.
void DiabeticSetupDialog::followPickedPerson() {
    if (const std::optional<int> key = locatedPerson()) {
        setFromFor(*key);
        return;
    }
    sayNotLocated();
}

void DiabeticSetupDialog::pickColour(ColourSwatch* swatch) {
    // When the colour dialog yields nothing, the swatch keeps its colour.
    if (const std::optional<QColor> colour = ui::Dialogs::instance().color(swatch->colour()))
        swatch->setColour(*colour);
}

void DiabeticSetupDialog::acceptSetup() {
    // Each early return skips accept(), so the dialog stays open for the user to correct the
    // input.
    if (!locatedPerson()) {
        sayNotLocated();
        return;
    }
    if (!range_->isValidRange()) {
        ui::Dialogs::instance().information(
            QStringLiteral("Invalid date range. The From date is greater than the To date. Try again"));
        return;
    }
    ReportState& state = dm_.state;
    state.DiabeticFromDate = range_->from();
    state.DiabeticToDate = range_->to();
    for (int r = 0; r < DiabeticRowCount; ++r) {
        const Row& row = rows_[size_t(r)];
        // The goals and title rows have neither a flag nor a box, so their state is left alone;
        // every other row has both.
        if (Included[r]) state.*Included[r] = row.include->isChecked();
        state.DiabeticBands[size_t(r)] = {row.swatch->colour(), row.swatch->outlined(), row.useColour->isChecked()};
    }
    // Set only after every field is written, just before the dialog closes.
    state.DiabeticAccepted = true;
    accept();
}

bool runDiabeticReport(ReportDataModule& dm, DiabeticSetupDialog& dialog, QWidget* parent) {
    // Cancel ends the run without touching the time line; on OK the time line is rebuilt from the
    // state just written, then printed.
    if (!dialog.askSetup(parent)) return false;
    buildDiabeticTimeLine(dm);
    return printDiabeticReport(dm, parent);
}

} // namespace pelmo::reports
