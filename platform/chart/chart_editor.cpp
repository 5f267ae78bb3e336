/*
 * Builds a tabbed dialog that edits a copy of a chart held by its preview ChartView, and every
 * edit is written straight into that copy. editChart copies the result back to the caller's chart
 * only after OK. Data moves two ways. refresh, readAxis and showSeries fill the widgets from the
 * copy, while the lambdas and slots connected in the page builders write widget state back into
 * it. The reading_ flag is set while the widgets are being filled, so the signals that the filling
 * raises do not write half-filled state back into the copy. The series commands row exists only
 * when the options ask for it, so seriesKind_ stays null otherwise.
 */
#include "platform/chart/chart_editor.h"

#include "platform/chart/chart_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/typed_date_time.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace chart {

namespace {

// Names the widget and returns it, so creating, naming and storing a widget fit in one expression.
template <typename T> T* named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QCheckBox* checkBox(const QString& caption, const QString& name) {
    return named(new QCheckBox(caption), name);
}

// The choices of the two combo boxes, in their item order.
const LegendPosition kPositions[] = {LegendPosition::Right, LegendPosition::Bottom, LegendPosition::Left,
                                     LegendPosition::Top};
// Each name list must stay in step with its value array, because a combo box index is used
// directly as an index into that array.
const char* const kPositionNames[] = {"Right", "Bottom", "Left", "Top"};
const MarksStyle kMarksStyles[] = {MarksStyle::Value, MarksStyle::Percent, MarksStyle::Label,
                                   MarksStyle::LabelValue, MarksStyle::LabelPercent};
const char* const kMarksStyleNames[] = {"Value", "Percent", "Label", "Label and Value", "Label and Percent"};
// The kinds a series can be given in the editor: those drawn against two axes.
const SeriesKind kSeriesKinds[] = {SeriesKind::Line, SeriesKind::FastLine, SeriesKind::Bar, SeriesKind::HorizBar};
const char* const kSeriesKindNames[] = {"Line", "Fast Line", "Bar", "Horizontal Bar"};

// A value missing from the table gives index 0, so its combo box shows the first item rather than
// none.
template <typename E, size_t N> int indexOf(const E (&values)[N], E value) {
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value) return int(i);
    return 0;
}

// pointSizeF is not positive for a font sized in pixels. Example: a 12-point font gives its
// family, then ", 12 pt".
QString fontText(const QFont& font) {
    if (font.pointSizeF() <= 0) // sized in pixels
        return font.family() + QStringLiteral(", ") + QString::number(font.pixelSize()) + QStringLiteral(" px");
    return font.family() + QStringLiteral(", ") + QString::number(font.pointSizeF()) + QStringLiteral(" pt");
}

} // namespace

ChartEditor::ChartEditor(const Chart& chart, QWidget* parent, EditorOptions options) : QDialog(parent) {
    setObjectName(QStringLiteral("ChartEditor"));
    setWindowTitle(chart.name().isEmpty() ? QStringLiteral("Edit Chart")
                                          : QStringLiteral("Editing ") + chart.name());
    preview_ = named(new ChartView(this), QStringLiteral("preview"));
    // The caller's chart is taken as const, and the preview holds its own Chart assigned from it;
    // that copy is the working copy every page edits.
    preview_->chart() = chart;
    preview_->setMinimumSize(360, 300);

    pages_ = named(new QTabWidget(this), QStringLiteral("pages"));
    pages_->addTab(chartPage(), QStringLiteral("Chart"));
    pages_->addTab(axesPage(), QStringLiteral("Axes"));
    pages_->addTab(seriesPage(), QStringLiteral("Series"));
    // The Series tab is index 2 and its layout is the QVBoxLayout built in seriesPage; position 1
    // puts the commands between the series list and the settings form.
    if (options.seriesCommands)
        static_cast<QVBoxLayout*>(pages_->widget(2)->layout())->insertWidget(1, seriesCommands());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* across = new QHBoxLayout;
    across->addWidget(pages_);
    across->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(across, 1);
    layout->addWidget(buttons);
    resize(900, 560);
    // Until this runs, the widgets show their own defaults, not the chart.
    refresh();
}

ChartEditor::~ChartEditor() = default;

Chart& ChartEditor::chart() {
    return preview_->chart();
}

// Pages are appended after the built-in three, so the Series tab stays at index 2, which the
// constructor relies on.
void ChartEditor::addPage(QWidget* page, const QString& caption) {
    pages_->addTab(page, caption);
}

// ---- Pages

QWidget* ChartEditor::chartPage() {
    auto* page = new QWidget;
    auto* title = new QGroupBox(QStringLiteral("Title"), page);
    titleVisible_ = checkBox(QStringLiteral("&Visible"), QStringLiteral("titleVisible"));
    titleText_ = named(new QPlainTextEdit, QStringLiteral("titleText"));
    titleText_->setTabChangesFocus(true);
    titleFont_ = named(new QPushButton, QStringLiteral("titleFont"));
    auto* titleForm = new QFormLayout(title);
    titleForm->addRow(titleVisible_);
    titleForm->addRow(QStringLiteral("Text"), titleText_);
    titleForm->addRow(QStringLiteral("Font"), titleFont_);

    auto* legend = new QGroupBox(QStringLiteral("Legend"), page);
    legendVisible_ = checkBox(QStringLiteral("V&isible"), QStringLiteral("legendVisible"));
    legendPosition_ = named(new QComboBox, QStringLiteral("legendPosition"));
    for (const char* name : kPositionNames)
        legendPosition_->addItem(QString::fromLatin1(name));
    auto* legendForm = new QFormLayout(legend);
    legendForm->addRow(legendVisible_);
    legendForm->addRow(QStringLiteral("Position"), legendPosition_);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addWidget(legend);
    layout->addStretch();

    // Starts from the chart's current title, so the font, colour and position survive. Empty text
    // becomes an empty list rather than one empty line; "a\nb" becomes two lines.
    auto editTitle = [this] {
        if (reading_) return;
        Title t = chart().title();
        t.visible = titleVisible_->isChecked();
        const QString text = titleText_->toPlainText();
        t.text = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
        chart().setTitle(t);
    };
    connect(titleVisible_, &QCheckBox::toggled, this, editTitle);
    connect(titleText_, &QPlainTextEdit::textChanged, this, editTitle);
    connect(titleFont_, &QPushButton::clicked, this, &ChartEditor::chooseTitleFont);
    auto editLegend = [this] {
        if (reading_) return;
        Legend l = chart().legend();
        l.visible = legendVisible_->isChecked();
        // currentIndex is -1 only when the box has no items; clamping keeps the array index in
        // range.
        l.position = kPositions[std::max(0, legendPosition_->currentIndex())];
        chart().setLegend(l);
    };
    connect(legendVisible_, &QCheckBox::toggled, this, editLegend);
    connect(legendPosition_, &QComboBox::currentIndexChanged, this, editLegend);
    return page;
}

QWidget* ChartEditor::axesPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The flag chooses the vertical range and setLeftAxis for the left axis, and the horizontal
    // ones for the bottom axis.
    layout->addWidget(axisBox(QStringLiteral("Left Axis"), QStringLiteral("leftAxis"), left_, true));
    layout->addWidget(axisBox(QStringLiteral("Bottom Axis"), QStringLiteral("bottomAxis"), bottom_, false));
    layout->addStretch();
    return page;
}

// Fills the caller's AxisBoxes. The lambdas keep a pointer to it, which holds only because left_
// and bottom_ are members of the dialog and so live as long as the connections do.
QWidget* ChartEditor::axisBox(const QString& caption, const QString& prefix, AxisBoxes& boxes, bool left) {
    auto* box = new QGroupBox(caption);
    boxes.visible = checkBox(QStringLiteral("Visible"), prefix + QStringLiteral("Visible"));
    boxes.labels = checkBox(QStringLiteral("Labels"), prefix + QStringLiteral("Labels"));
    boxes.grid = checkBox(QStringLiteral("Grid"), prefix + QStringLiteral("Grid"));
    boxes.automatic = checkBox(QStringLiteral("Automatic"), prefix + QStringLiteral("Automatic"));
    boxes.minimum = named(new QDoubleSpinBox, prefix + QStringLiteral("Minimum"));
    boxes.maximum = named(new QDoubleSpinBox, prefix + QStringLiteral("Maximum"));
    for (QDoubleSpinBox* spin : {boxes.minimum, boxes.maximum}) {
        // Wide bounds with three decimals; on a date axis a thousandth is a day number's
        // thousandth.
        spin->setRange(-1e12, 1e12);
        spin->setDecimals(3);
    }
    // An axis of dates shows its bounds as dates: its values are day numbers nobody reads.
    boxes.minimumDate = named(new QDateTimeEdit, prefix + QStringLiteral("MinimumDate"));
    boxes.maximumDate = named(new QDateTimeEdit, prefix + QStringLiteral("MaximumDate"));
    for (QDateTimeEdit* edit : {boxes.minimumDate, boxes.maximumDate}) {
        pelmo::ui::storeTimesWithoutZone(*edit); // the bounds are times with no zone, as the X values are
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
        edit->setCalendarPopup(true);
        // Hidden at first; readAxis shows either the number boxes or these, according to the
        // axis's dateTime flag.
        edit->hide();
    }
    // Puts a bound's number box and date box in one row; only one of the two is ever visible.
    const auto bound = [](QDoubleSpinBox* number, QDateTimeEdit* date) {
        auto* both = new QWidget;
        auto* row = new QHBoxLayout(both);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(number);
        row->addWidget(date);
        return both;
    };
    boxes.title = named(new QLineEdit, prefix + QStringLiteral("Title"));
    auto* checks = new QHBoxLayout;
    for (QCheckBox* check : {boxes.visible, boxes.labels, boxes.grid})
        checks->addWidget(check);
    auto* form = new QFormLayout(box);
    form->addRow(checks);
    form->addRow(boxes.automatic);
    form->addRow(QStringLiteral("Minimum"), bound(boxes.minimum, boxes.minimumDate));
    form->addRow(QStringLiteral("Maximum"), bound(boxes.maximum, boxes.maximumDate));
    form->addRow(QStringLiteral("Title"), boxes.title);

    const AxisBoxes* b = &boxes;
    auto edit = [this, b, left] { writeAxis(*b, left); };
    for (QCheckBox* check : {boxes.visible, boxes.labels, boxes.grid})
        connect(check, &QCheckBox::toggled, this, edit);
    // Seeding happens only when the two bounds are equal, such as both 0. The blockers stop each
    // showBounds setter from calling writeAxis on its own, so the axis is written once below.
    connect(boxes.automatic, &QCheckBox::toggled, this, [this, b, left](bool automatic) {
        // A fixed range starts from the range shown, not from nothing.
        if (!automatic && !reading_ && b->minimum->value() == b->maximum->value()) {
            const Layout& shown = preview_->layout();
            const QSignalBlocker blockMin(b->minimum), blockMax(b->maximum);
            const QSignalBlocker blockMinDate(b->minimumDate), blockMaxDate(b->maximumDate);
            showBounds(*b, left ? shown.vMin : shown.hMin, left ? shown.vMax : shown.hMax);
        }
        // Runs even while reading_, because writeAxis enables or disables the bound boxes before
        // it checks the flag.
        writeAxis(*b, left);
    });
    connect(boxes.minimum, &QDoubleSpinBox::valueChanged, this, edit);
    connect(boxes.maximum, &QDoubleSpinBox::valueChanged, this, edit);
    for (QDateTimeEdit* date : {boxes.minimumDate, boxes.maximumDate})
        connect(date, &QDateTimeEdit::dateTimeChanged, this, [this, b, date, edit](const QDateTime& when) {
            if (reading_) return; // the number box holds what was read, not a date edit's clamped one
            const QSignalBlocker block(date == b->minimumDate ? b->minimum : b->maximum);
            (date == b->minimumDate ? b->minimum : b->maximum)->setValue(dateTimeToX(when));
            edit();
        });
    connect(boxes.title, &QLineEdit::textChanged, this, edit);
    return box;
}

QWidget* ChartEditor::seriesPage() {
    auto* page = new QWidget;
    seriesList_ = named(new QListWidget, QStringLiteral("seriesList"));
    seriesTitle_ = named(new QLineEdit, QStringLiteral("seriesTitle"));
    seriesColour_ = named(new QPushButton(QStringLiteral("&Colour...")), QStringLiteral("seriesColour"));
    seriesVisible_ = checkBox(QStringLiteral("Visi&ble"), QStringLiteral("seriesVisible"));
    marksVisible_ = checkBox(QStringLiteral("&Marks"), QStringLiteral("marksVisible"));
    marksStyle_ = named(new QComboBox, QStringLiteral("marksStyle"));
    for (const char* name : kMarksStyleNames)
        marksStyle_->addItem(QString::fromLatin1(name));

    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("Title"), seriesTitle_);
    settings->addRow(QStringLiteral("Colour"), seriesColour_);
    settings->addRow(seriesVisible_);
    settings->addRow(marksVisible_);
    settings->addRow(QStringLiteral("Marks style"), marksStyle_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(seriesList_, 1);
    layout->addLayout(settings);

    // Selecting a row refills the settings boxes from that series.
    connect(seriesList_, &QListWidget::currentRowChanged, this, &ChartEditor::showSeries);
    connect(seriesColour_, &QPushButton::clicked, this, &ChartEditor::chooseSeriesColour);
    // Returns when nothing is selected or while the boxes are being filled. Otherwise it writes
    // the title, visibility and marks of the current series.
    auto edit = [this] {
        Series* s = currentSeries();
        if (reading_ || !s) return;
        s->setTitle(seriesTitle_->text());
        s->setActive(seriesVisible_->isChecked());
        Marks m = s->marks();
        m.visible = marksVisible_->isChecked();
        // As with the legend position, this guards only the -1 of an empty combo box.
        m.style = kMarksStyles[std::max(0, marksStyle_->currentIndex())];
        s->setMarks(m);
        // Updates the list item at once, so the list shows the series' new legend text.
        seriesList_->currentItem()->setText(s->legendText());
    };
    connect(seriesTitle_, &QLineEdit::textChanged, this, edit);
    connect(seriesVisible_, &QCheckBox::toggled, this, edit);
    connect(marksVisible_, &QCheckBox::toggled, this, edit);
    connect(marksStyle_, &QComboBox::currentIndexChanged, this, edit);
    return page;
}

QWidget* ChartEditor::seriesCommands() {
    auto* box = new QWidget;
    seriesKind_ = named(new QComboBox, QStringLiteral("seriesKind"));
    for (const char* name : kSeriesKindNames)
        seriesKind_->addItem(QString::fromLatin1(name));
    auto* add = named(new QPushButton(QStringLiteral("&Add")), QStringLiteral("addSeries"));
    auto* change = named(new QPushButton(QStringLiteral("C&hange")), QStringLiteral("changeSeries"));
    auto* clone = named(new QPushButton(QStringLiteral("Cl&one")), QStringLiteral("cloneSeries"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(seriesKind_, 1);
    for (QPushButton* button : {add, change, clone})
        row->addWidget(button);

    // Maps the combo box index to its kind; an empty box would fall back to the first kind.
    const auto kind = [this] { return kSeriesKinds[std::max(0, seriesKind_->currentIndex())]; };
    // A new series of the chosen kind is built with no points; addSeries names it and appends it.
    connect(add, &QPushButton::clicked, this, [this, kind] { addSeries(Series(kind())); });
    connect(change, &QPushButton::clicked, this, [this, kind] {
        if (Series* s = currentSeries()) s->setKind(kind());
    });
    connect(clone, &QPushButton::clicked, this, [this] {
        // A clone carries the original's name until addSeries gives it a new one, so names stay
        // unique.
        if (const Series* s = currentSeries()) addSeries(*s);
    });
    return box;
}

void ChartEditor::addSeries(const Series& series) {
    // A name of its own, as the series already there keep theirs.
    int n = chart().seriesCount() + 1;
    // Example: with series named Series1, Series2 and Series4, n starts at 4, finds that name
    // taken, and settles on Series5.
    while (chart().findSeries(QStringLiteral("Series%1").arg(n)))
        ++n;
    Series& added = chart().addSeries(series);
    // The name is set on the appended copy returned by addSeries, not on the caller's series.
    added.setName(QStringLiteral("Series%1").arg(n));
    refresh();
    // refresh rebuilds the list first, so the last row is the series just added.
    seriesList_->setCurrentRow(chart().seriesCount() - 1);
}

// ---- Reading and writing the copy

void ChartEditor::refresh() {
    // The previous flag is saved and restored, so a refresh run while the boxes are already being
    // filled does not clear the flag early.
    const bool wasReading = reading_;
    reading_ = true;
    const Chart& c = chart();
    titleVisible_->setChecked(c.title().visible);
    titleText_->setPlainText(c.title().text.join(QLatin1Char('\n')));
    titleFont_->setText(fontText(c.title().font));
    legendVisible_->setChecked(c.legend().visible);
    legendPosition_->setCurrentIndex(indexOf(kPositions, c.legend().position));
    readAxis(left_, c.leftAxis());
    readAxis(bottom_, c.bottomAxis());
    // The row is taken before clear(), which resets it to -1.
    const int row = std::max(0, seriesList_->currentRow());
    seriesList_->clear();
    for (int i = 0; i < c.seriesCount(); ++i)
        seriesList_->addItem(c.series(i).legendText());
    // The flag is cleared before the row is set; showSeries sets it again itself while filling the
    // series boxes.
    reading_ = wasReading;
    // Example: with row 3 selected and 2 series left, row min(3, 1) = 1 is chosen.
    seriesList_->setCurrentRow(c.seriesCount() == 0 ? -1 : std::min(row, c.seriesCount() - 1));
    // Setting the row to -1 with no series raises no signal, because the row is already -1 after
    // clear(); calling showSeries here still disables the boxes.
    showSeries(seriesList_->currentRow());
}

void ChartEditor::readAxis(const AxisBoxes& boxes, const Axis& axis) {
    boxes.visible->setChecked(axis.visible);
    boxes.labels->setChecked(axis.labelsVisible);
    boxes.grid->setChecked(axis.grid);
    boxes.automatic->setChecked(axis.automatic);
    // Number boxes show on plain axes and date boxes on date axes, never both.
    boxes.minimum->setVisible(!axis.dateTime);
    boxes.maximum->setVisible(!axis.dateTime);
    boxes.minimumDate->setVisible(axis.dateTime);
    boxes.maximumDate->setVisible(axis.dateTime);
    showBounds(boxes, axis.minimum, axis.maximum);
    for (QWidget* w : std::initializer_list<QWidget*>{boxes.minimum, boxes.maximum, boxes.minimumDate, boxes.maximumDate})
        w->setEnabled(!axis.automatic);
    boxes.title->setText(axis.title);
}

// Sets the number boxes and the date boxes together, so they agree. Each setter raises a change
// signal, so callers either hold reading_ or block those signals.
void ChartEditor::showBounds(const AxisBoxes& boxes, double minimum, double maximum) {
    boxes.minimum->setValue(minimum);
    boxes.maximum->setValue(maximum);
    boxes.minimumDate->setDateTime(xToDateTime(minimum));
    boxes.maximumDate->setDateTime(xToDateTime(maximum));
}

// Enables or disables the bound boxes first, even while reading, so they follow the Automatic box
// whether the user or refresh changed it.
void ChartEditor::writeAxis(const AxisBoxes& boxes, bool left) {
    for (QWidget* w : std::initializer_list<QWidget*>{boxes.minimum, boxes.maximum, boxes.minimumDate, boxes.maximumDate})
        w->setEnabled(!boxes.automatic->isChecked());
    if (reading_) return;
    // Starts from the chart's axis, so fields this page does not show, such as increment and the
    // formats, are kept.
    Axis a = left ? chart().leftAxis() : chart().bottomAxis();
    a.visible = boxes.visible->isChecked();
    a.labelsVisible = boxes.labels->isChecked();
    a.grid = boxes.grid->isChecked();
    a.automatic = boxes.automatic->isChecked();
    // A date axis takes its bounds from the date boxes: the number boxes round to thousandths of a
    // day, a minute and a half, so a bound picked at 02:30 would come back as 02:29.
    a.minimum = a.dateTime ? dateTimeToX(boxes.minimumDate->dateTime()) : boxes.minimum->value();
    a.maximum = a.dateTime ? dateTimeToX(boxes.maximumDate->dateTime()) : boxes.maximum->value();
    a.title = boxes.title->text();
    if (left)
        chart().setLeftAxis(a);
    else
        chart().setBottomAxis(a);
}

// Null when no row is selected or the row is past the last series.
Series* ChartEditor::currentSeries() {
    const int row = seriesList_->currentRow();
    return row >= 0 && row < chart().seriesCount() ? &chart().series(row) : nullptr;
}

// The index is ignored and the current row is read instead, so refresh can call this directly.
void ChartEditor::showSeries(int) {
    const Series* s = currentSeries();
    for (QWidget* w : std::initializer_list<QWidget*>{seriesTitle_, seriesColour_, seriesVisible_,
                                                      marksVisible_, marksStyle_})
        w->setEnabled(s != nullptr);
    if (!s) return;
    const bool wasReading = reading_;
    reading_ = true;
    seriesTitle_->setText(s->title());
    seriesVisible_->setChecked(s->isActive());
    marksVisible_->setChecked(s->marks().visible);
    marksStyle_->setCurrentIndex(indexOf(kMarksStyles, s->marks().style));
    paintColourButton();
    reading_ = wasReading;
}

void ChartEditor::paintColourButton() {
    const Series* s = currentSeries();
    QPixmap swatch(16, 16);
    // Without a current series, the swatch is transparent.
    swatch.fill(s ? s->colour() : QColor(Qt::transparent));
    seriesColour_->setIcon(QIcon(swatch));
}

void ChartEditor::chooseTitleFont() {
    // The dialog's result is empty on cancel, and the chart is then left alone. A chosen font goes
    // into the copy at once, and the button caption follows.
    if (const auto font = pelmo::ui::Dialogs::instance().font(chart().title().font)) {
        Title t = chart().title();
        t.font = *font;
        chart().setTitle(t);
        titleFont_->setText(fontText(*font));
    }
}

void ChartEditor::chooseSeriesColour() {
    Series* s = currentSeries();
    if (!s) return;
    if (const auto colour = pelmo::ui::Dialogs::instance().color(s->colour())) {
        // Bars that were given the series' colour as they were added take the new one, so the
        // preview shows the choice; bars of a colour of their own keep it.
        const QColor old = s->colour();
        // The points are copied out before clear() empties the series.
        const std::vector<Point> points = s->points();
        s->setColour(*colour);
        s->clear();
        for (const Point& p : points) {
            // Null points are added back as null, keeping their x and label. Example: for a red
            // series with one red bar and one blue bar, choosing green makes the first bar green
            // and leaves the blue bar blue.
            if (p.isNull())
                s->addNullXY(p.x, p.label);
            else
                s->addXY(p.x, *p.y, p.label, p.colour == old ? *colour : p.colour);
        }
        paintColourButton();
    }
}

// The editor's working copy is assigned to the caller's chart after exec returns, while the editor
// still exists; Cancel returns before any assignment.
bool editChart(Chart& chart, QWidget* parent, EditorOptions options) {
    ChartEditor editor(chart, parent, options);
    if (editor.exec() != QDialog::Accepted) return false;
    chart = editor.chart();
    return true;
}

} // namespace chart
