/*
 * Asks how many servings' worth of one recipe's ingredients to put on the shopping list. The
 * constructor shows the recipe's name, its servings in the chest and on the list, and a spin box
 * preset to the list's amount; OK and Cancel run acceptServings and cancelServings. Those two set
 * ScaleServingsOk and ScaleServingsCount, which askServings reads once the modal run ends, so a
 * caller only ever gets a count above 0 chosen with OK.
 */
#include "recipes/scale_servings.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "platform/ui/typed_date_time.h"
#include "platform/ui/widgets.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using pelmo::ui::newButton;
using pelmo::ui::newLabel;

ScaleServingsDialog::ScaleServingsDialog(const QString& recipe, double servings, double listAmount,
                                         QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FormScaleServings"));
    setWindowTitle(QStringLiteral("Scale Ingredients Based on Servings"));
    auto servingsText = [](double value) { return pelmo::ui::Formats::number(value, QStringLiteral("0.##")); };

    QLabel* name = newLabel(this, "DBText1", recipe);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* chest = new QHBoxLayout;
    chest->addWidget(newLabel(this, "Label1", QStringLiteral("The current recipe in the Recipe Chest contains ")));
    chest->addWidget(newLabel(this, "DBText2", servingsText(servings)));
    chest->addWidget(newLabel(this, "Label2", QStringLiteral("servings.")));
    chest->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(newLabel(this, "Label3", QStringLiteral("The current recipe in the Shopping List contains ")));
    list->addWidget(newLabel(this, "DBText3", servingsText(listAmount)));
    list->addWidget(newLabel(this, "Label4", QStringLiteral("servings.")));
    list->addStretch();

    servingsSpin = new QDoubleSpinBox(this);
    servingsSpin->setObjectName(QStringLiteral("cxSpinEdit1"));
    servingsSpin->setDecimals(2);
    // Below 0 may be typed, and is then refused by OK.
    servingsSpin->setRange(-999999999, 999999999);
    servingsSpin->setAccelerated(true);
    servingsSpin->setToolTip(QStringLiteral("Scale the number of servings' worth of ingredients here. "));
    // The preset is the list's servings, not the recipe's, so OK without a change asks for the
    // amount already on the list.
    servingsSpin->setValue(listAmount);
    QLabel* adjust = newLabel(this, "Label6", QStringLiteral("Adjust servings here:"));
    adjust->setBuddy(servingsSpin);
    auto* editor = new QHBoxLayout;
    editor->addWidget(adjust);
    editor->addWidget(servingsSpin, 1);

    cancelButton = newButton(this, QStringLiteral("cxButton1"), QStringLiteral("&Cancel"));
    pelmo::ui::markAsCancel(*cancelButton);
    okButton =
        newButton(this, QStringLiteral("cxButton2"), QStringLiteral("&OK"),
                  QStringLiteral("Clicking here will add the ingredients from the recipe to the shopping "
                                 "list, scaled by the adjusted number of servings. "));
    // As the default button, OK is what Enter in the dialog presses, so a typed count goes through
    // acceptServings and its check.
    okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(chest);
    layout->addLayout(list);
    layout->addWidget(newLabel(this, "Label5",
                               QStringLiteral("How many servings do you want to add the ingredients for, to the "
                                              "shopping list? ")));
    layout->addLayout(editor);
    layout->addLayout(buttons);
    // The dialog grows to its layout's minimum, which follows the length of the recipe name in the
    // bold label.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(cancelButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ScaleServingsDialog::cancelServings));
    connect(okButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &ScaleServingsDialog::acceptServings));
}

void ScaleServingsDialog::acceptServings() {
    // Commits text still being typed, so a value typed without leaving the box is the one checked.
    servingsSpin->interpretText();
    const double count = servingsSpin->value();
    // A count of 0 or below leaves the dialog open for another try, with neither field set.
    if (count <= 0) {
        pelmo::ui::Dialogs::instance().information(
            QStringLiteral("The new number of servings to add the ingredients to the recipe cannot be zero\r or less "
                           "than zero. Try again"));
        return;
    }
    // Both are set before accept so askServings finds them as soon as exec returns.
    ScaleServingsOk = 1;
    ScaleServingsCount = count;
    accept();
}

// Escape and the window's close button reject without this slot; ScaleServingsOk then keeps its
// initial 0.
void ScaleServingsDialog::cancelServings() {
    ScaleServingsOk = 0;
    reject();
}

namespace pelmo::recipes {

std::optional<double> askServings(const QString& recipe, double servings, double listAmount, QWidget* parent) {
    ScaleServingsDialog dialog(recipe, servings, listAmount, parent);
    dialog.exec();
    // Anything but OK, Escape and closing the window included, leaves ScaleServingsOk at 0 and
    // gives none.
    if (dialog.ScaleServingsOk != 1) return std::nullopt;
    return dialog.ScaleServingsCount;
}

} // namespace pelmo::recipes
