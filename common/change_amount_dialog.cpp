/*
 * A dialog that changes the amount of one row (a meal-day food or a favorite) and rescales the
 * row's nutrient columns by the ratio of the new amount to the old one before posting it. A
 * ChangeAmountDesign supplies each use's captions, messages, scaling, limits and display hooks;
 * currentFoodDesign and favoriteFoodDesign are two such designs. The editor and the five step
 * buttons put the row in edit and change only the editor. Save, Auto Save on each edit, or Enter
 * runs scaleRowToAmount and then writes the row, and lastSaved_ records what was stored. Every
 * close passes through done() into finishClosing, which may ask to save, and onScreen_ keeps saves
 * from running before the dialog is shown or after it closes.
 */
#include "common/change_amount_dialog.h"

#include "datamodule/nutrient_rows.h"
#include "nutrition/scaling.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/grid/field_link.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/spin_button.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

namespace pelmo::common {

namespace {

using ui::Dialogs;

// Steps of the five step buttons; 0.1 and 0.01 are added as exact decimals (see stepped()).
constexpr std::array<double, 5> Steps = {100, 10, 1, 0.1, 0.01};
// The same precision drives the editor's decimals, the rounding in stepped() and the tolerance in
// differsFromStored(), so the three agree on what counts as one amount.
constexpr int EditorDecimals = 6;

// Amounts step by tenths and hundredths: a sum is taken to the editor's precision so that ten steps
// of 0.1 make exactly 1, as they would in decimal.
double stepped(double amount, double step) {
    // 0.2 + 0.1 is 0.30000000000000004 in binary; times 10^6 rounds to 300000, which gives back
    // 0.3.
    const double scale = std::pow(10.0, EditorDecimals);
    return std::round((amount + step) * scale) / scale;
}

// The "New Amount" editor: a number with up to six decimals, shown without trailing zeros.
class AmountSpinBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // With six decimals, 2.5 is drawn as "2.500000" and trimmed to "2.5", and 3 becomes "3".
    // Trimming happens only when the locale's decimal point is present, so the zeros of "100"
    // stay.
    QString textFromValue(double value) const override {
        QString text = locale().toString(value, 'f', decimals());
        const QChar point = locale().decimalPoint().at(0);
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(point)) text.chop(1);
        }
        return text;
    }
};

// Freezes the design's displays for a scope.
class FrozenDisplays {
public:
    // Each hook is optional and runs only when set; thawing in the destructor covers every return
    // path of saveAmount.
    explicit FrozenDisplays(const ChangeAmountDesign& design) : design_(design) {
        if (design_.freezeDisplays) design_.freezeDisplays();
    }
    ~FrozenDisplays() {
        if (design_.thawDisplays) design_.thawDisplays();
    }
    FrozenDisplays(const FrozenDisplays&) = delete;
    FrozenDisplays& operator=(const FrozenDisplays&) = delete;

private:
    const ChangeAmountDesign& design_;
};

} // namespace

// Entry 0 (the +100 button) has no exclamation mark; the other four repeat the text with one.
// Entries are picked by button number minus one.
std::array<QString, 5> subtractSmallerSteps() {
    const QString smaller = QStringLiteral("Amount cannot be zero or less than zero. Subtract a smaller amount");
    const QString again = smaller + QLatin1Char('!');
    return {smaller, again, again, again, again};
}

ChangeAmountDesign currentFoodDesign() {
    ChangeAmountDesign d;
    d.caption = QStringLiteral("Change Amount of Current Food");
    d.groupCaption = QStringLiteral("Current Food ");
    d.saveHint = QStringLiteral("Save the New Amount to the current food in the meal day grid.");
    d.saveAndExitHint = Dialogs::displayText(
        QStringLiteral("Save the New Amount to the current food in the meal day grid.\r\nThen, close this window."));
    d.autoSaveHint = QStringLiteral("Automatically save the change to the current food's amount");
    const QString pleaseSmaller =
        QStringLiteral("Amount cannot be zero or less than zero. Please subtract a smaller amount.");
    // Only the fifth button's message differs from the others here.
    d.downStepMessages = {pleaseSmaller, pleaseSmaller, pleaseSmaller, pleaseSmaller,
                          QStringLiteral("Amount cannot be zero or less than zero. Subtract a smaller amount!")};
    // No upper limit of its own: as far as an editor of nine integer digits goes.
    d.spinMaximum = 999999999;
    d.askToSaveAtClose = true;
    return d;
}

ChangeAmountDesign favoriteFoodDesign() {
    ChangeAmountDesign d;
    d.caption = QStringLiteral("Change Amount of Food");
    d.groupCaption = QStringLiteral("Current Favorite Food ");
    d.saveHint = QStringLiteral("Save the New Amount to the current favorite food");
    d.saveAndExitHint = Dialogs::displayText(
        QStringLiteral("Save the New Amount to the current favorite food\r\nThen, close this window."));
    d.autoSaveHint = QStringLiteral("Save new amount to the current favorite food automatically.");
    d.downStepMessages = subtractSmallerSteps();
    d.postFailedMessage = QStringLiteral("Could not update this ingredient with the new ratio");
    return d;
}

NutrientCopyPlan rowScalingPlan(const db::DataSet& rows, const RowScaling& scaling) {
    // Source and target are the same rows, so the plan scales the row's own columns in place, and
    // the whole row or none of it.
    return NutrientCopyPlan(rows, rows,
                            {.scaled = scaling.columns, .wholeRowOrNothing = true, .tableWord = scaling.tableWord});
}

bool scaleRowColumns(db::DataSet& rows, const RowScaling& scaling, double factor) {
    return rowScalingPlan(rows, scaling).run(factor);
}

// With a stored 200 and a new 50 the ratio is 0.25: every scaled column is multiplied by 0.25,
// then Amount becomes 50. A null stored amount, or a ratio that cannot be made, says
// noAmountMessage and changes nothing. Amount is written only after the scaling succeeded.
bool scaleRowToAmount(db::DataSet& rows, const RowScaling& scaling, double newAmount,
                      const QString& noAmountMessage) {
    db::Field& amount = rows.fieldByName(col::Amount);
    const std::optional<double> ratio =
        amount.isNull() ? std::nullopt : nutrition::amountRatio(newAmount, amount.asFloat());
    if (!ratio) {
        Dialogs::instance().error(noAmountMessage);
        return false;
    }
    if (!scaleRowColumns(rows, scaling, *ratio)) return false;
    amount.setValue(newAmount);
    return true;
}

ChangeAmountDialog::ChangeAmountDialog(ChangeAmountDesign design, QWidget* parent)
    : QDialog(parent), design_(std::move(design)) {
    setObjectName(design_.objectName);
    setWindowTitle(design_.caption);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);

    // The labels read the row through this data source, so they show the row's current values,
    // including edits not yet posted.
    source_ = new db::DataSource(design_.rows, this);
    // The lambda reads the foodGroup member when it is called, which is after it is created below.
    auto dataLabel = [&](const char* name, const QString& column) {
        QLabel* l = ui::newLabel(foodGroup, name);
        l->setAutoFillBackground(true);
        QPalette white = l->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(white);
        l->setMargin(3);
        grid::FieldLink::bind(l, source_, column);
        return l;
    };

    foodGroup = new QGroupBox(design_.groupCaption, this);
    foodGroup->setObjectName(QStringLiteral("cxGroupBox1"));
    foodLabel = dataLabel("cxDBLabel3", col::Food);
    foodLabel->setWordWrap(true);
    amountLabel = dataLabel("cxDBLabel1", col::Amount);
    unitLabel = dataLabel("cxDBLabel2", col::Unit);
    auto* group = new QGridLayout(foodGroup);
    group->addWidget(foodLabel, 0, 0, 1, 2);
    group->addWidget(amountLabel, 1, 0);
    group->addWidget(unitLabel, 1, 1);
    group->setColumnStretch(1, 1);

    newAmountLabel = ui::newLabel(this, "Label4", QStringLiteral("New Amount"));
    amountSpin = new AmountSpinBox(this);
    amountSpin->setObjectName(QStringLiteral("cxSpinEdit1"));
    amountSpin->setDecimals(EditorDecimals);
    // Below 0 may be typed, and is then taken as 0.
    amountSpin->setRange(-design_.spinMaximum, design_.spinMaximum);
    amountSpin->setToolTip(QStringLiteral(
        "Enter the new amount here or use the spin edit buttons to change the amount of food."));
    amountSpin->installEventFilter(this);
    newAmountLabel->setBuddy(amountSpin);

    // Button i uses Steps[i]; n = i + 1 is the 1-based button number that stepUp, stepDown and the
    // label highlight turn back into an index.
    const std::array<const char*, 5> labelNames = {"Label1", "Label2", "Label5", "Label3", "Label6"};
    const std::array<const char*, 5> captions = {"+ 100", "+ 10", "+ 1", "+ .1", "+ .01"};
    const std::array<const char*, 5> amounts = {"100.", "10.", "1.", ".1.", ".01."};
    auto* steps = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto* button = new ui::SpinButton(this);
        button->setObjectName(QStringLiteral("SpinButton%1").arg(i + 1));
        button->setHint(QStringLiteral("Clicking here will increase or decrease the current food's amount by ") +
                        QLatin1String(amounts[i]));
        QLabel* caption = ui::newLabel(this, labelNames[i], QLatin1String(captions[i]));
        caption->setAutoFillBackground(true);
        caption->setAlignment(Qt::AlignCenter);
        // Every caption gets the minimum width of the widest one, "+ .01", so the five columns
        // line up.
        caption->setMinimumWidth(caption->fontMetrics().horizontalAdvance(QStringLiteral("+ .01")) + 12);
        spinButtons_[size_t(i)] = button;
        stepLabels_[size_t(i)] = caption;
        const int n = i + 1;
        connect(button, &ui::SpinButton::upClicked, this, ui::guarded([this, n] { stepUp(n); }));
        connect(button, &ui::SpinButton::downClicked, this, ui::guarded([this, n] { stepDown(n); }));
        connect(button, &ui::SpinButton::focusChanged, this,
                [this, n](bool focused) { focused ? highlightStepLabel(n) : unhighlightStepLabel(n); });
        auto* column = new QVBoxLayout;
        column->addWidget(caption, 0, Qt::AlignHCenter);
        column->addWidget(button, 0, Qt::AlignHCenter);
        steps->addLayout(column);
    }

    calcButton = ui::newButton(this, QStringLiteral("Button2"), QStringLiteral("Calc"));
    // Calc leaves the row scaled but unsaved; it is what Save runs, not a command of its own.
    calcButton->hide();
    saveButton = ui::newButton(this, QStringLiteral("cxButton3"), QStringLiteral("&Save"), design_.saveHint);
    saveExitButton = ui::newButton(this, QStringLiteral("cxButton2"), QStringLiteral("Save and &Exit"),
                                   design_.saveAndExitHint);
    exitButton = ui::newButton(this, QStringLiteral("cxButton4"), QStringLiteral("E&xit"),
                               QStringLiteral("Close this window"));
    helpButton = ui::newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Help"));
    autoSaveCheck = new QCheckBox(QStringLiteral("Auto Save"), this);
    autoSaveCheck->setObjectName(QStringLiteral("cxCheckBox1"));
    autoSaveCheck->setToolTip(design_.autoSaveHint);

    auto* editor = new QHBoxLayout;
    editor->addWidget(newAmountLabel);
    editor->addWidget(amountSpin, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(saveButton, 0, 0);
    buttons->addWidget(saveExitButton, 0, 1);
    buttons->addWidget(autoSaveCheck, 1, 0);
    buttons->addWidget(exitButton, 1, 1);
    buttons->addWidget(helpButton, 2, 0);
    buttons->addWidget(calcButton, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(foodGroup);
    layout->addLayout(editor);
    layout->addLayout(steps);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // The layout sets the window's minimum size: it is at least as wide as the title bar needs for
    // the whole caption, its buttons and its frame.
    layout->addStrut(fontMetrics().horizontalAdvance(windowTitle()) + 160);

    // Editing the value runs amountEdited, which is where Auto Save saves on each change.
    connect(amountSpin, &QDoubleSpinBox::valueChanged, this,
            ui::guarded(this, &ChangeAmountDialog::amountEdited));
    connect(calcButton, &QPushButton::clicked, this, ui::guarded(this, &ChangeAmountDialog::calculate));
    connect(saveButton, &QPushButton::clicked, this, ui::guarded(this, &ChangeAmountDialog::saveAmount));
    connect(saveExitButton, &QPushButton::clicked, this, ui::guarded(this, &ChangeAmountDialog::saveAndExit));
    connect(exitButton, &QPushButton::clicked, this,
            ui::guarded(this, &ChangeAmountDialog::exitWithoutSaving));
    connect(helpButton, &QPushButton::clicked, this, ui::guarded(this, &ChangeAmountDialog::showHelp));
    connect(autoSaveCheck, &QCheckBox::toggled, this, ui::guarded([this] { autoSaveToggled(); }));

    // The editor and the last saved amount start from the row.
    lastSaved_ = storedAmount();
    setEditor(lastSaved_);
    // Restoring the stored check state fires toggled and reaches saveAmount before the dialog is
    // on screen, which is why saveAmount checks onScreen_.
    placement = new ui::WindowState(this);
    placement->setLoadMessage(ui::WindowState::LoadMessage::Section);
    placement->addVisible(saveExitButton);
    placement->addVisible(saveButton);
    placement->addBool(
        QStringLiteral("cxCheckBox1.Checked"), [this] { return autoSaveCheck->isChecked(); },
        [this](bool checked) { autoSaveCheck->setChecked(checked); });
    placement->setIniFile(ui::ProgramFolder::filePath(design_.iniFile));
}

ChangeAmountDialog::~ChangeAmountDialog() = default;

double ChangeAmountDialog::storedAmount() const {
    return rows().fieldByName(col::Amount).asFloat();
}

double ChangeAmountDialog::newAmount() const {
    return amountSpin->value();
}

// A stored 2.0000004 against an editor value of 2 differs by 4e-7, below the 5e-7 tolerance, so
// the two count as the same.
bool ChangeAmountDialog::differsFromStored(double amount) const {
    // The editor holds six decimals: a stored amount with more is the same amount to it.
    return std::abs(amount - storedAmount()) >= 0.5 * std::pow(10.0, -EditorDecimals);
}

// In whole-number mode only the half-even rounded amounts are compared: 2.4 against 2 does not
// ask, and 2.5 rounds to 2, so it does not ask either, while 3.5 rounds to 4.
bool ChangeAmountDialog::changedAtClose() const {
    if (!design_.askOnlyForWholeNumberChange) return differsFromStored(newAmount());
    return ui::Formats::roundHalfEven(newAmount()) != ui::Formats::roundHalfEven(storedAmount());
}

void ChangeAmountDialog::setEditor(double amount) {
    amountSpin->setValue(amount);
}

// The row is put in edit only when it is not already, so repeated steps keep one pending edit that
// Save scales or a close may cancel.
void ChangeAmountDialog::putRowInEdit() {
    if (!rows().editing()) rows().edit();
}

void ChangeAmountDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show by the program resets the dialog state and focus; a spontaneous show, such as a
    // restore from minimized, leaves the editor as it is.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void ChangeAmountDialog::prepareToShow() {
    // A reopened dialog can save again and close through finishClosing again.
    onScreen_ = true;
    closing_ = false;
    amountSpin->setFocus();
    amountSpin->selectAll();
}

void ChangeAmountDialog::stepUp(int button) {
    putRowInEdit();
    // Stepping up is never refused; the spin box range caps the result.
    setEditor(stepped(newAmount(), Steps[size_t(button - 1)]));
}

void ChangeAmountDialog::stepDown(int button) {
    const double step = Steps[size_t(button - 1)];
    // The check uses the rounded result: 0.05 with the 0.1 button gives -0.05, which is refused
    // with button 4's message, leaving the editor and the row untouched.
    const double amount = stepped(newAmount(), -step);
    if (amount <= 0) {
        Dialogs::instance().information(design_.downStepMessages[size_t(button - 1)]);
        return;
    }
    putRowInEdit();
    setEditor(amount);
}

void ChangeAmountDialog::highlightStepLabel(int button) {
    QLabel* label = stepLabels_[size_t(button - 1)];
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

void ChangeAmountDialog::unhighlightStepLabel(int button) {
    QLabel* label = stepLabels_[size_t(button - 1)];
    label->setPalette(QPalette());
    QFont font = label->font();
    font.setBold(false);
    label->setFont(font);
}

void ChangeAmountDialog::amountEdited() {
    const QString text = amountSpin->text().trimmed();
    // Part-typed text ("" or a lone point) is left until it is a number.
    if (text.isEmpty() || text == QLatin1String(".")) return;
    // With Auto Save on, a typed -3 becomes 0, and that pass reaches saveAmount, which refuses 0
    // and puts back lastSaved_.
    if (newAmount() < 0) {
        setEditor(0); // which comes back here with 0
        return;
    }
    if (autoSaveCheck->isChecked() && differsFromStored(newAmount())) saveAmount();
}

void ChangeAmountDialog::calculate() {
    putRowInEdit();
    // A failed scaling cancels the edit, so no half-scaled values stay in the row.
    if (!scaleRowToAmount(rows(), design_.scaling, newAmount(), design_.noAmountMessage)) rows().cancel();
}

void ChangeAmountDialog::saveAmount() {
    ui::BusyCursor busy;
    FrozenDisplays frozen(design_);
    // Restoring the stored "Auto Save" runs its handler before the window is on screen: that saves
    // nothing.
    if (!onScreen_) return;
    const double amount = newAmount();
    // A zero or negative amount is refused before the row is touched, and the editor returns to
    // the last saved amount.
    if (amount <= 0) {
        Dialogs::instance().error(
            QStringLiteral("The value cannot be zero or less than zero. No update performed."));
        setEditor(lastSaved_);
        return;
    }
    db::DataSet& row = rows();
    putRowInEdit();
    // A row whose scaling stopped part-way is never posted half-scaled.
    if (!scaleRowToAmount(row, design_.scaling, amount, design_.noAmountMessage)) {
        if (row.editing()) row.cancel();
        return;
    }
    // After the table's post-error event has spoken; the row keeps its old amount and values.
    const ui::RowFailure failure{.text = design_.postFailedMessage, .abortFails = true};
    if (ui::writeRowOrSay(row, {}, failure) != db::RowOutcome::Written) return;
    // The saved amount is read back from the posted row rather than taken from the editor.
    lastSaved_ = storedAmount();
}

void ChangeAmountDialog::saveAndExit() {
    // The dialog closes whether or not the save succeeded; done() then compares the editor with
    // the row again.
    saveAmount();
    close();
}

void ChangeAmountDialog::exitWithoutSaving() {
    close();
}

void ChangeAmountDialog::autoSaveToggled() {
    const bool autoSave = autoSaveCheck->isChecked();
    // With Auto Save on, each edit already saves, so both save buttons are hidden; turning it on
    // also saves the current value at once.
    saveExitButton->setVisible(!autoSave);
    saveButton->setVisible(!autoSave);
    if (autoSave) saveAmount();
}

void ChangeAmountDialog::showHelp() {
    ui::HelpRouter::showTopic(design_.helpTopic);
}

void ChangeAmountDialog::finishClosing() {
    // The question is asked only when the design asks for it, Auto Save is off and the amount
    // changed; answering No cancels the pending edit the steps may have left.
    if (design_.askToSaveAtClose && !autoSaveCheck->isChecked() && changedAtClose()) {
        if (Dialogs::instance().yesNo(QStringLiteral("Do you want to save this new amount to the current food?")))
            saveAmount();
        else if (rows().editing())
            rows().cancel();
    }
    // After this, a late value change or toggle saves nothing until the dialog is shown again.
    onScreen_ = false;
    if (design_.closeStep) design_.closeStep();
}

void ChangeAmountDialog::done(int result) {
    // Every way out (the buttons, the close box, Escape) closes through here.
    if (!closing_) {
        closing_ = true;
        ui::runGuarded([this] { finishClosing(); });
    }
    QDialog::done(result);
}

bool ChangeAmountDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the editor is "Save and Exit", and goes no further.
            amountSpin->interpretText();
            ui::runGuarded([this] { saveAndExit(); });
            // The key is consumed, so the dialog's default-button handling does not act on the
            // same Enter.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace pelmo::common
