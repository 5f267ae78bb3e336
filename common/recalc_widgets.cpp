/*
 * Builds and drives the quick recalculation widgets. buildRecalcWidgets creates the metric, U.S.
 * and quick change groups, and buildQuickRecalcPanel wraps them with the amount and unit boxes,
 * the value labels, the metric check box and the macro pie. connectSpinButtons wires each step
 * button to the amount box. Results computed elsewhere come back through showQuickRecalc and
 * RecalcWidgets::showMeasures, which only set label texts. The event filters created here are
 * children of the widget they watch, so they are deleted with it.
 */
#include "common/recalc_widgets.h"
#include "datamodule/macro_charts.h"

#include "common/food_panel.h"
#include "common/quick_recalc.h"
#include "platform/chart/chart_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/spin_button.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pelmo::common {

using ui::newLabel;

namespace {

// Runs a handler on one kind of event of the watched widget; `consume` keeps the event from it.
class EventHandlerFilter : public QObject {
public:
    // The parent is the watched widget, so Qt deletes the filter together with it.
    EventHandlerFilter(QObject* parent, QEvent::Type type, bool consume, std::function<void()> handler)
        : QObject(parent), type_(type), consume_(consume), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) {
            // The handler runs through ui::runGuarded, the same boundary the commands use.
            ui::runGuarded(handler_);
            // A consumed event never reaches the widget; any other event falls through to
            // QObject's default filter, which lets it pass.
            if (consume_) return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    bool consume_;
    std::function<void()> handler_;
};

} // namespace

// Needs the labels created by buildRecalcWidgets; the label arrays have the same sizes as
// MeasureRows (2 and 6), so index i of a row always has a label.
void RecalcWidgets::showMeasures(const MeasureRows& rows) const {
    for (size_t i = 0; i < rows.metric.size(); ++i) {
        metricValues[i]->setText(rows.metric[i].value);
        metricUnits[i]->setText(rows.metric[i].unit);
    }
    for (size_t i = 0; i < rows.us.size(); ++i) {
        usValues[i]->setText(rows.us[i].value);
        usUnits[i]->setText(rows.us[i].unit);
    }
}

RecalcWidgets buildRecalcWidgets(QWidget* parent, const QString& usCaption, const QString& spinCaption) {
    RecalcWidgets w;

    w.canadianMeasuresGroup = new QGroupBox(QStringLiteral("Canadian Measures"), parent);
    w.canadianMeasuresGroup->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* metric = new QGridLayout(w.canadianMeasuresGroup);
    // Each pair is the object name of the value label, then of the unit label; both start as one
    // blank, like blankMeasureRows.
    const char* const metricNames[2][2] = {{"Label20", "Label19"}, {"Label33", "Label34"}};
    for (size_t i = 0; i < 2; ++i) {
        w.metricValues[i] = newLabel(w.canadianMeasuresGroup, metricNames[i][0], QStringLiteral(" "));
        w.metricUnits[i] = newLabel(w.canadianMeasuresGroup, metricNames[i][1], QStringLiteral(" "));
        // In each grid row the value sits right-aligned in column 0 and its unit in column 1.
        metric->addWidget(w.metricValues[i], int(i), 0, Qt::AlignRight);
        metric->addWidget(w.metricUnits[i], int(i), 1);
    }

    w.usMeasuresGroup = new QGroupBox(usCaption, parent);
    w.usMeasuresGroup->setObjectName(QStringLiteral("cxGroupBox2"));
    auto* us = new QGridLayout(w.usMeasuresGroup);
    struct UsRow {
        const char* value;
        const char* unit;
        const char* designUnit;
    };
    // The unit labels start with the volume unit texts, which stay until the first showMeasures
    // replaces them, for example with ounces and pounds for a weight.
    const UsRow usRows[6] = {{"Label27", "Label21", "teaspoon(s)"}, {"Label28", "Label22", "tablespoon(s)"},
                             {"Label29", "Label23", "fluid oz(s)"}, {"Label30", "Label24", "cup(s)"},
                             {"Label31", "Label25", "pint(s)"},     {"Label32", "Label26", "quart(s)"}};
    for (size_t i = 0; i < 6; ++i) {
        w.usValues[i] = newLabel(w.usMeasuresGroup, usRows[i].value);
        w.usUnits[i] = newLabel(w.usMeasuresGroup, usRows[i].unit, QString::fromLatin1(usRows[i].designUnit));
        us->addWidget(w.usValues[i], int(i), 0, Qt::AlignRight);
        us->addWidget(w.usUnits[i], int(i), 1);
    }

    w.quickChangeGroup = new QGroupBox(spinCaption, parent);
    w.quickChangeGroup->setObjectName(QStringLiteral("cxGroupBox3"));
    auto* spins = new QGridLayout(w.quickChangeGroup);
    // The button, label and caption arrays run in parallel in SpinSteps order, so index i names
    // the same step in each: i = 0 is 100 and i = 4 is 0.01.
    const char* const spinNames[5] = {"SpinButton6", "SpinButton1", "SpinButton2", "SpinButton3",
                                      "SpinButton7"};
    const char* const stepNames[5] = {"Label17", "Label12", "Label13", "Label14", "Label18"};
    const char* const stepCaptions[5] = {"100", "10", "1", ".1", ".01"};
    for (size_t i = 0; i < 5; ++i) {
        w.spinButtons[i] = new ui::SpinButton(w.quickChangeGroup);
        w.spinButtons[i]->setObjectName(QLatin1String(spinNames[i]));
        w.stepLabels[i] = newLabel(w.quickChangeGroup, stepNames[i], QLatin1String(stepCaptions[i]));
        // The buttons fill row 0 and their step captions sit under them in row 1, one column per
        // step.
        spins->addWidget(w.spinButtons[i], 0, int(i), Qt::AlignHCenter);
        spins->addWidget(w.stepLabels[i], 1, int(i), Qt::AlignHCenter);
    }
    return w;
}

void connectSpinButtons(const RecalcWidgets& widgets, QLineEdit* amountBox) {
    // spinButtons[i] steps by SpinSteps[i], so the two arrays must keep the same order.
    for (size_t i = 0; i < widgets.spinButtons.size(); ++i) {
        ui::SpinButton* button = widgets.spinButtons[i];
        const double step = SpinSteps[i];
        // Each lambda keeps its own step and rereads the box text on every click, so it steps from
        // whatever was typed last. For example, 0.5 stepped down by 1 is refused with
        // NegativeAmountMessage and the text stays as it is.
        auto spin = [amountBox, step](bool up) {
            if (const auto next = spinAmount(amountBox->text(), step, up))
                amountBox->setText(*next);
            else
                ui::Dialogs::instance().information(NegativeAmountMessage);
        };
        // The amount box is the context object, so these connections end when the box is
        // destroyed.
        QObject::connect(button, &ui::SpinButton::upClicked, amountBox, [spin] { spin(true); });
        QObject::connect(button, &ui::SpinButton::downClicked, amountBox, [spin] { spin(false); });
        QLabel* label = widgets.stepLabels[i];
        // The label is the context object; its text turns white while the button has the focus and
        // black otherwise, set through the label's own palette.
        QObject::connect(button, &ui::SpinButton::focusChanged, label, [label](bool focused) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, focused ? Qt::white : Qt::black);
            label->setPalette(palette);
        });
    }
}

void showQuickRecalc(const FoodPanelWidgets& panel, const RecalcWidgets& widgets, const QuickRecalc& shown) {
    panel.protein->setText(shown.labels.protein);
    panel.fat->setText(shown.labels.fat);
    panel.carbs->setText(shown.labels.carbs);
    panel.grams->setText(shown.labels.grams);
    panel.calories->setText(shown.labels.calories);
    // The measure groups are updated last, after the five value labels of the panel.
    widgets.showMeasures(shown.measures);
}

void onFocusOut(QWidget* widget, std::function<void()> handler) {
    // The event is not consumed, so the widget still does its own focus-out handling.
    widget->installEventFilter(new EventHandlerFilter(widget, QEvent::FocusOut, false, std::move(handler)));
}

void onDoubleClicked(QWidget* widget, std::function<void()> handler) {
    // The event is consumed: only the handler sees the double click, not the widget.
    widget->installEventFilter(
        new EventHandlerFilter(widget, QEvent::MouseButtonDblClick, true, std::move(handler)));
}

QuickRecalcPanelParts buildQuickRecalcPanel(QWidget* parent, const QuickRecalcPanelDesign& design) {
    QuickRecalcPanelParts p;
    p.panel = new QWidget(parent);
    p.panel->setObjectName(QStringLiteral("Panel2"));
    auto* row = new QHBoxLayout(p.panel);

    auto* values = new QGridLayout;
    // The unit box takes the panel's spare width: units can be long ("cup, quartered or chopped").
    row->addLayout(values, 1);
    values->setColumnStretch(1, 1);
    p.amount = new QLineEdit(QStringLiteral("1"), p.panel);
    p.amount->setObjectName(QStringLiteral("Edit2"));
    // The box is at most about twelve average characters wide.
    p.amount->setMaximumWidth(p.amount->fontMetrics().averageCharWidth() * 12);
    // Digits with at most one decimal point: the amount is always written and read with ".".
    p.amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.]?[0-9]*")), p.amount));
    p.unit = new QLineEdit(p.panel);
    p.unit->setObjectName(QStringLiteral("Edit3"));
    // The user cannot type into the unit box; the window fills it.
    p.unit->setReadOnly(true);
    p.unit->setMinimumWidth(p.unit->fontMetrics().averageCharWidth() * 14);
    // Clicked into, the box may have scrolled to the end of a long unit ("d or chopped"); left, it
    // reads from the start again.
    // A box losing the focus as its window goes is no longer a line edit: it is left alone.
    onFocusOut(p.unit, [unit = static_cast<QObject*>(p.unit)] {
        if (auto* box = qobject_cast<QLineEdit*>(unit)) box->setCursorPosition(0);
    });
    values->addWidget(newLabel(p.panel, "Label15", QStringLiteral("Amount")), 0, 0);
    values->addWidget(p.amount, 1, 0);
    values->addWidget(newLabel(p.panel, "Label16", QStringLiteral("Unit")), 0, 1);
    values->addWidget(p.unit, 1, 1);

    struct ValueLabel {
        QLabel** label;
        const char* name;
        const char* caption;
    };
    // Each entry writes its new label through a pointer to a member of p, so after the loop all
    // five value label pointers are set.
    const ValueLabel valueLabels[] = {{&p.protein, "Label7", "Protein g"},
                                      {&p.fat, "Label9", "Fat g"},
                                      {&p.carbs, "Label10", "Carbs g"},
                                      {&p.grams, "Label2", "Grams"},
                                      {&p.calories, design.caloriesName, "Calories kcal"}};
    // Columns 0 and 1 hold the amount and unit boxes; each value takes the next column, with its
    // caption in row 0 and the value in row 1.
    int column = 2;
    for (const ValueLabel& v : valueLabels) {
        values->addWidget(new QLabel(QString::fromLatin1(v.caption), p.panel), 0, column);
        *v.label = newLabel(p.panel, v.name, QStringLiteral("0"));
        values->addWidget(*v.label, 1, column++);
    }
    p.metric = new QCheckBox(QStringLiteral("&Use Metric exact"), p.panel);
    p.metric->setObjectName(QLatin1String(design.metricName));
    p.metric->setToolTip(
        QStringLiteral("Amounts, if English, will automatically convert to metric, if possible"));
    // The check box spans the amount and unit columns, under the two boxes.
    values->addWidget(p.metric, 2, 0, 1, 2);

    p.recalc = buildRecalcWidgets(p.panel, QString::fromLatin1(design.usCaption),
                                  QString::fromLatin1(design.spinCaption));
    // Left to right the row holds the values grid, a column with the metric group above the quick
    // change group, the U.S. group, the window's button column, then the pie.
    auto* measures = new QVBoxLayout;
    measures->addWidget(p.recalc.canadianMeasuresGroup);
    measures->addWidget(p.recalc.quickChangeGroup);
    row->addLayout(measures);
    row->addWidget(p.recalc.usMeasuresGroup);
    p.buttons = new QVBoxLayout;
    row->addLayout(p.buttons);
    p.panel->setToolTip(QStringLiteral("Quick Recalc. Adjust amount here and click \"Add To Meal\""));

    p.pie = new chart::ChartView(p.panel);
    p.pie->setObjectName(QStringLiteral("Chart8"));
    p.pie->setMinimumSize(220, 160);
    pelmo::setUpMacroPie(p.pie->chart());
    // The pie needs no more width than its height gives it; the rest goes to the unit box.
    p.pie->setMaximumWidth(360);
    row->addWidget(p.pie);
    return p;
}

} // namespace pelmo::common
