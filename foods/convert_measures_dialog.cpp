/*
 * Shows a modal dialog that re-expresses the amount in a named source's current row in other units
 * and writes back the amount and unit the user picks. Each showing runs prepareToShow, which
 * resolves the source, binds the food name, settles a pending edit, checks the amount and fills
 * the radio buttons from convertMeasures. A radio click copies its measure into the new amount and
 * unit boxes. Update checks those with updateRefusal before writeConvertedMeasure writes them. A
 * measure's index in measures_ is its radio's index in radios_.
 */
#include "foods/convert_measures_dialog.h"

#include "common/food_panel.h"
#include "datamodule/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/grid/field_link.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


using pelmo::ui::Dialogs;

namespace {

// The layout puts indices 0–1 and 2–7 in the two volume columns and 8–9 and 10–11 in the two
// weight columns.
constexpr size_t GramsMeasure = 8; // RadioButton3, the first weight

QLineEdit* readOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    return edit;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

ConvertMeasuresDialog::ConvertMeasuresDialog(DataModule& data, QWidget* parent)
    : QDialog(parent), data_(data), measures_(pelmo::foods::blankConvertMeasures()) {
    setObjectName(QStringLiteral("Form29"));
    setWindowTitle(QStringLiteral("Convert Measures"));

    foodLabel = new QLabel(this);
    foodLabel->setObjectName(QStringLiteral("DBText1"));
    foodLabel->setWordWrap(true);

    auto* current = new QGroupBox(QStringLiteral("Current Measure"), this);
    amountEdit = readOnlyEdit(current, "Edit1");
    unitEdit = readOnlyEdit(current, "Edit2");
    gramsLabel = new QLabel(current);
    gramsLabel->setObjectName(QStringLiteral("Label9"));
    auto* currentLayout = new QGridLayout(current);
    currentLayout->addWidget(new QLabel(QStringLiteral("Amount"), current), 0, 0);
    currentLayout->addWidget(new QLabel(QStringLiteral("Unit"), current), 0, 1);
    currentLayout->addWidget(new QLabel(QStringLiteral("Grams"), current), 0, 2);
    currentLayout->addWidget(amountEdit, 1, 0);
    currentLayout->addWidget(unitEdit, 1, 1);
    currentLayout->addWidget(gramsLabel, 1, 2);

    auto* pick = new QGroupBox(QStringLiteral("Pick a new measure to convert to here"), this);
    auto* group = new QButtonGroup(this);
    // The loop runs over measures_ but writes into the twelve-slot radios_, so the set must not
    // hold more than twelve measures; each button's index is captured for choose.
    for (size_t i = 0; i < measures_.size(); ++i) {
        radios_[i] = new QRadioButton(QLatin1String(measures_[i].designCaption), pick);
        radios_[i]->setObjectName(QLatin1String(measures_[i].button));
        group->addButton(radios_[i]);
        connect(radios_[i], &QRadioButton::clicked, this, [this, i] { choose(i); });
    }
    // Canadian measures on the left, American on the right; volumes above weights.
    auto* pickLayout = new QGridLayout(pick);
    pickLayout->addWidget(heading(QStringLiteral("Canadian Measures"), pick), 0, 0);
    pickLayout->addWidget(heading(QStringLiteral("American Measures"), pick), 0, 1);
    pickLayout->addWidget(heading(QStringLiteral("Volume"), pick), 1, 0, 1, 2);
    // Rows 0 and 1 hold headings, 2–7 volumes, 8 a heading and 9–10 weights; at i = 1 the weight
    // loop puts radios_[9] at row 10, column 0 and radios_[11] at row 10, column 1.
    for (int i = 0; i < 2; ++i)
        pickLayout->addWidget(radios_[size_t(i)], 2 + i, 0);
    for (int i = 0; i < 6; ++i)
        pickLayout->addWidget(radios_[size_t(2 + i)], 2 + i, 1);
    pickLayout->addWidget(heading(QStringLiteral("Weight"), pick), 8, 0, 1, 2);
    for (int i = 0; i < 2; ++i) {
        pickLayout->addWidget(radios_[GramsMeasure + size_t(i)], 9 + i, 0);
        pickLayout->addWidget(radios_[GramsMeasure + 2 + size_t(i)], 9 + i, 1);
    }

    newAmountEdit = readOnlyEdit(this, "Edit3");
    newUnitEdit = readOnlyEdit(this, "Edit4");
    updateButton = pelmo::ui::newButton(this, "cxButton2", "&Update");
    cancelButton = pelmo::ui::newButton(this, "cxButton1", "&Cancel");
    pelmo::ui::markAsCancel(*cancelButton);
    helpButton = pelmo::ui::newButton(this, "cxButton9", "&Help");

    auto* chosen = new QHBoxLayout;
    chosen->addWidget(newAmountEdit);
    chosen->addWidget(newUnitEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(updateButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selected Food Item:"), this));
    layout->addWidget(foodLabel);
    layout->addWidget(current);
    layout->addWidget(pick);
    layout->addWidget(new QLabel(QStringLiteral("Selected Amount and Unit:"), this));
    layout->addLayout(chosen);
    layout->addLayout(buttons);

    connect(updateButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ConvertMeasuresDialog::updateAmount));
    connect(cancelButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ConvertMeasuresDialog::cancelConversion));
    connect(helpButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ConvertMeasuresDialog::showHelp));

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146convert.ini")));
}

ConvertMeasuresDialog::~ConvertMeasuresDialog() = default;

void ConvertMeasuresDialog::convert(const QString& source, const QString& amount, const QString& unit,
                                    QWidget* owner) {
    // Nothing is shown when prepareToShow refuses; with no owner the dialog sits above the widget
    // that made it.
    if (prepareToShow(source, amount, unit)) pelmo::ui::execAbove(*this, owner ? owner : parentWidget());
}

bool ConvertMeasuresDialog::prepareToShow(const QString& source, const QString& amount, const QString& unit) {
    sourceName_ = source;
    amountEdit->setText(amount);
    unitEdit->setText(unit);
    radios_[GramsMeasure]->setFocus();

    source_ = pelmo::foods::convertSource(data_, source);
    // The last showing's name link is deleted before a new one is bound, so at most one exists;
    // with no source the name stays blank and the grams are formatted from 0.
    delete foodLink_;
    foodLink_ = nullptr;
    foodLabel->clear();
    if (source_) foodLink_ = grid::FieldLink::bind(foodLabel, source_->dataSource, pelmo::col::Food);
    const double grams = source_ ? pelmo::foods::sourceGrams(*source_) : 0.0;
    gramsLabel->setText(pelmo::ui::Formats::number(grams, QStringLiteral("#.000")));

    // A row still in edit with a question to ask: if the user agrees, the row is written or the
    // failure reported, and the dialog doesn't open in either case; if the user declines, the
    // showing goes on.
    if (source_ && !source_->pendingEditQuestion.isEmpty() && source_->table->editing() &&
        Dialogs::instance().yesNo(source_->pendingEditQuestion)) {
        const pelmo::ui::RowFailure failure{
            .text = QStringLiteral("Your changes could not be saved and have been cancelled."),
            .withReason = true};
        if (pelmo::ui::writeRowOrSay(*source_->table, {}, failure) == db::RowOutcome::Written)
            Dialogs::instance().information(
                QStringLiteral("Changes have been saved. You must now open this window again."));
        return false;
    }

    newAmountEdit->clear();
    newUnitEdit->clear();
    if (!pelmo::foods::convertibleAmount(amountEdit->text())) {
        Dialogs::instance().information(pelmo::foods::AmountNotAboveZeroMessage);
        return false;
    }

    // The weights come from the gram weight as shown.
    measures_ = pelmo::foods::convertMeasures(amountEdit->text(), unitEdit->text(),
                                              pelmo::common::readAmount(gramsLabel->text()));
    QButtonGroup* group = radios_[0]->group();
    // An exclusive group won't let its checked button be unchecked, so exclusivity is off while
    // every button is cleared and hidden or shown, then back on.
    group->setExclusive(false);
    for (size_t i = 0; i < measures_.size(); ++i) {
        radios_[i]->setChecked(false);
        radios_[i]->setVisible(measures_[i].visible);
        if (measures_[i].visible) radios_[i]->setText(measures_[i].caption());
    }
    group->setExclusive(true);
    // The captions now name the amounts, and the food's name may wrap: every choice shows whole.
    pelmo::ui::fitToContents(this);
    return true;
}

void ConvertMeasuresDialog::choose(size_t measure) {
    // Fills the new amount and unit from the measure computed for this showing; nothing is written
    // yet.
    newAmountEdit->setText(measures_[measure].amountText());
    newUnitEdit->setText(QLatin1String(measures_[measure].unit));
}

void ConvertMeasuresDialog::updateAmount() {
    // A refusal message stops the update and leaves the dialog open.
    if (const auto refusal = pelmo::foods::updateRefusal(newAmountEdit->text(), newUnitEdit->text())) {
        Dialogs::instance().information(*refusal);
        return;
    }
    // Without a resolved source nothing is written and the dialog just closes.
    if (source_) pelmo::foods::writeConvertedMeasure(*source_, newAmountEdit->text(), newUnitEdit->text());
    close();
}

void ConvertMeasuresDialog::cancelConversion() {
    close();
}

void ConvertMeasuresDialog::showHelp() {
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("ConvertingUnitsofMeasure"));
}
