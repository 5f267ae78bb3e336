/*
 * Builds and wires a food panel's quick-recalc widgets. buildRecalcWidgets makes three group
 * boxes: two metric measure rows, six US measure rows, and five spin buttons with step captions.
 * SpinButton is a pair of arrow buttons that reports up, down and focus changes as its own
 * signals. connectSpinButtons links each spin button to the amount box through spinAmount,
 * showQuickRecalc puts a computed QuickRecalc into the panel and measure labels, and onFocusOut
 * attaches a handler that runs whenever a widget loses focus.
 */
#include "foods/recalc_widgets.h"

#include "foods/food_panel.h"
#include "foods/quick_recalc.h"
#include "platform/ui/dialogs.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelmo::foods {

namespace {

QLabel* newLabel(QWidget* parent, const char* objectName, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

// The filter is owned by its parent object and runs the handler on every FocusOut. It then defers
// to the base filter, which stops nothing, so the watched widget still receives the event.
class FocusOutFilter : public QObject {
public:
    FocusOutFilter(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

} // namespace

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
    // StrongFocus lets the pair take focus itself. The arrows refuse focus and instead pass it to
    // the pair when pressed, so focusChanged always reports the pair's own focus.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto arrow = [this, layout](Qt::ArrowType type, void (SpinButton::*signal)()) {
        auto* button = new QToolButton(this);
        button->setArrowType(type);
        button->setFocusPolicy(Qt::NoFocus);
        // While an arrow is held down, auto-repeat keeps emitting clicked, so the amount keeps
        // stepping.
        button->setAutoRepeat(true);
        connect(button, &QToolButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
        // The arrow's clicked signal is connected straight to the pair's signal, with no handler
        // in between.
        connect(button, &QToolButton::clicked, this, signal);
        layout->addWidget(button);
    };
    arrow(Qt::UpArrow, &SpinButton::upClicked);
    arrow(Qt::DownArrow, &SpinButton::downClicked);
}

void SpinButton::keyPressEvent(QKeyEvent* event) {
    // The Up and Down keys act like the arrows; every other key goes to QWidget.
    if (event->key() == Qt::Key_Up)
        emit upClicked();
    else if (event->key() == Qt::Key_Down)
        emit downClicked();
    else
        QWidget::keyPressEvent(event);
}

void SpinButton::focusInEvent(QFocusEvent* event) {
    // The base handler runs first, then focusChanged tells listeners such as the step caption.
    QWidget::focusInEvent(event);
    emit focusChanged(true);
}

void SpinButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    emit focusChanged(false);
}

void RecalcWidgets::showMeasures(const MeasureRows& rows) const {
    // The loops follow the sizes of the rows, so the label arrays must hold at least that many
    // entries.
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

    w.cxGroupBox1 = new QGroupBox(QStringLiteral("Canadian Measures"), parent);
    w.cxGroupBox1->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* metric = new QGridLayout(w.cxGroupBox1);
    const char* const metricNames[2][2] = {{"Label20", "Label19"}, {"Label33", "Label34"}};
    for (size_t i = 0; i < 2; ++i) {
        w.metricValues[i] = newLabel(w.cxGroupBox1, metricNames[i][0], QStringLiteral(" "));
        w.metricUnits[i] = newLabel(w.cxGroupBox1, metricNames[i][1], QStringLiteral(" "));
        metric->addWidget(w.metricValues[i], int(i), 0, Qt::AlignRight);
        metric->addWidget(w.metricUnits[i], int(i), 1);
    }

    w.cxGroupBox2 = new QGroupBox(usCaption, parent);
    w.cxGroupBox2->setObjectName(QStringLiteral("cxGroupBox2"));
    auto* us = new QGridLayout(w.cxGroupBox2);
    struct UsRow {
        const char* value;
        const char* unit;
        const char* designUnit;
    };
    // The US value labels start empty and the unit labels show their design captions until the
    // first showMeasures.
    const UsRow usRows[6] = {{"Label27", "Label21", "teaspoon(s)"}, {"Label28", "Label22", "tablespoon(s)"},
                             {"Label29", "Label23", "fluid oz(s)"}, {"Label30", "Label24", "cup(s)"},
                             {"Label31", "Label25", "pint(s)"},     {"Label32", "Label26", "quart(s)"}};
    for (size_t i = 0; i < 6; ++i) {
        w.usValues[i] = newLabel(w.cxGroupBox2, usRows[i].value);
        w.usUnits[i] = newLabel(w.cxGroupBox2, usRows[i].unit, QString::fromLatin1(usRows[i].designUnit));
        us->addWidget(w.usValues[i], int(i), 0, Qt::AlignRight);
        us->addWidget(w.usUnits[i], int(i), 1);
    }

    w.cxGroupBox3 = new QGroupBox(spinCaption, parent);
    w.cxGroupBox3->setObjectName(QStringLiteral("cxGroupBox3"));
    auto* spins = new QGridLayout(w.cxGroupBox3);
    const char* const spinNames[5] = {"SpinButton6", "SpinButton1", "SpinButton2", "SpinButton3",
                                      "SpinButton7"};
    const char* const stepNames[5] = {"Label17", "Label12", "Label13", "Label14", "Label18"};
    // These arrays are positional: connectSpinButtons pairs button i with SpinSteps[i] and with
    // stepLabels[i], so all of them must stay in the same order.
    const char* const stepCaptions[5] = {"100", "10", "1", ".1", ".01"};
    for (size_t i = 0; i < 5; ++i) {
        w.spinButtons[i] = new SpinButton(w.cxGroupBox3);
        w.spinButtons[i]->setObjectName(QLatin1String(spinNames[i]));
        w.stepLabels[i] = newLabel(w.cxGroupBox3, stepNames[i], QLatin1String(stepCaptions[i]));
        // Buttons sit in grid row 0 with their step captions beneath them in row 1, one column per
        // step.
        spins->addWidget(w.spinButtons[i], 0, int(i), Qt::AlignHCenter);
        spins->addWidget(w.stepLabels[i], 1, int(i), Qt::AlignHCenter);
    }
    return w;
}

void connectSpinButtons(const RecalcWidgets& widgets, QLineEdit* amountBox) {
    for (size_t i = 0; i < widgets.spinButtons.size(); ++i) {
        SpinButton* button = widgets.spinButtons[i];
        const double step = SpinSteps[i];
        // The lambda copies the box pointer and the step. When spinAmount refuses, the box is left
        // unchanged and NegativeAmountMessage is shown.
        auto spin = [amountBox, step](bool up) {
            if (const auto next = spinAmount(amountBox->text(), step, up))
                amountBox->setText(*next);
            else
                ui::Dialogs::instance().information(NegativeAmountMessage);
        };
        // The amount box is the connection's context, so the connections end when the box is
        // destroyed.
        QObject::connect(button, &SpinButton::upClicked, amountBox, [spin] { spin(true); });
        QObject::connect(button, &SpinButton::downClicked, amountBox, [spin] { spin(false); });
        QLabel* label = widgets.stepLabels[i];
        QObject::connect(button, &SpinButton::focusChanged, label, [label](bool focused) {
            QPalette palette = label->palette();
            // The step caption turns white while its button has focus and black otherwise.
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
    widgets.showMeasures(shown.measures);
}

void onFocusOut(QWidget* widget, std::function<void()> handler) {
    // The filter is created as a child of the widget, so it is deleted together with the widget.
    widget->installEventFilter(new FocusOutFilter(widget, std::move(handler)));
}

} // namespace pelmo::foods
