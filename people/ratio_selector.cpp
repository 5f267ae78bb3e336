/*
 * Builds and runs the ratio dialog: three spin boxes for the protein, carbohydrate and fat
 * percents, a read-only total that turns lime only when it reads exactly "100", five preset
 * buttons and the Zone command. Each change of a box recomputes the total; each show that the
 * program itself causes refills the boxes from the person's stored percents. OK hands the three
 * values to people::applyRatio and Calc Zone defers to people::applyZone, and the dialog closes
 * only after they succeed. A press on a label opens a font choice through the event filter. The
 * gradient and label fonts are registered with a WindowState tied to an ini file in the program
 * folder.
 */
#include "people/ratio_selector.h"

#include "platform/ui/gradient_dialog.h"
#include "platform/ui/typed_date_time.h"
#include "people/goal_ops.h"
#include "platform/db/dataset.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/formats.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

using pelmo::ui::Dialogs;

namespace {

// The labels that share Label2's font; the others each keep their own.
constexpr int SharedFontLabels[] = {2, 3, 4, 5, 6, 7, 9};

// Linear search of SharedFontLabels; for example 8 is not listed, so Label8 keeps a font of its
// own.
bool sharesFont(int number) {
    for (int n : SharedFontLabels)
        if (n == number) return true;
    return false;
}

// Reads the stored percent as a float and rounds it with Formats::roundHalfEven before the cut to
// int, so the boxes always show whole numbers.
int storedPercent(const db::DataSet& person, const QString& column) {
    return int(pelmo::ui::Formats::roundHalfEven(person.fieldByName(column).asFloat()));
}

} // namespace

// The person dataset is held by reference, so it must outlive the dialog; the object names set
// here are the ones the tests look widgets up by.
RatioSelectorDialog::RatioSelectorDialog(db::DataSet& person, QWidget* parent)
    : QDialog(parent), person_(person) {
    setObjectName(QStringLiteral("Form30"));
    setWindowTitle(QStringLiteral("P/C/F  Ratio Selector"));

    // The gradient is the window's background; its words stay dark on its light default.
    gradient = new pelmo::ui::GradientPanel(this);
    gradient->setObjectName(QStringLiteral("EsGradient1"));
    gradient->setFromColor(Qt::white);
    gradient->setToColor(QColor(176, 196, 222));
    gradient->setDirection(pelmo::ui::GradientPanel::Direction::Vertical);
    // The order matters: caption i becomes "Label{i+1}", which the layout and SharedFontLabels
    // address by number.
    const char* const captions[] = {
        "Enter the percent of calories derived from the three categories below.",
        "I want to get",
        "% of my calories from PROTEIN.",
        "I want to get",
        "% of my calories from CARBOHYDRATES.",
        "I want to get",
        "% of my calories from FAT",
        "__________",
        "Total:",
        "(Must equal 100)",
    };
    for (int i = 0; i < 10; ++i) {
        QLabel* l = new QLabel(QString::fromLatin1(captions[i]), gradient);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        // Routes mouse presses on every label to eventFilter, which opens the font choice.
        l->installEventFilter(this);
        Labels[size_t(i)] = l;
    }
    // Every box's valueChanged runs showTotal, so the total follows typing and presets alike.
    auto spin = [this](const char* name, int maximum) {
        auto* box = new QSpinBox(gradient);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, maximum); // a negative percent becomes 0
        connect(box, &QSpinBox::valueChanged, this,
                pelmo::ui::guarded(this, &RatioSelectorDialog::showTotal));
        return box;
    };
    // Protein alone may reach int's maximum; showTotal adds in qint64, so that plus 100 and 100
    // cannot overflow.
    proteinBox = spin("cxSpinEdit1", std::numeric_limits<int>::max());
    carbsBox = spin("cxSpinEdit2", 100);
    fatBox = spin("cxSpinEdit3", 100);
    // The "100" is overwritten by the showTotal at the end of the constructor, which shows "0" for
    // three empty boxes.
    totalEdit = new QLineEdit(QStringLiteral("100"), gradient);
    totalEdit->setObjectName(QStringLiteral("cxTextEdit1"));
    totalEdit->setReadOnly(true);
    totalEdit->setFocusPolicy(Qt::NoFocus);
    totalEdit->setFixedWidth(60);

    auto button = [this](const char* name, const char* caption, const QString& hint = {}) {
        return pelmo::ui::newButton(gradient, QString::fromLatin1(name), QString::fromLatin1(caption), hint);
    };
    // Button i is wired to presets[i] below, so these two arrays must stay in the same order.
    QPushButton* const presetButtons[] = {
        button("cxButton1", "15/55/30"), button("cxButton2", "30/40/30"), button("cxButton3", "45/10/45"),
        button("cxButton4", "40/20/40"),
        button("cxButton5", "&Very Low Carb", QStringLiteral("Atkins Induction phase level"))};
    QPushButton* zoneButton = button("cxButton6", "Calc &Zone");
    QPushButton* okButton = button("cxButton7", "&OK");
    QPushButton* cancelButton = button("cxButton8", "&Cancel");
    pelmo::ui::markAsCancel(*cancelButton);
    const struct {
        int protein, carbs, fat;
    } presets[] = {{15, 55, 30}, {30, 40, 30}, {45, 10, 45}, {40, 20, 40}, {48, 5, 47}};
    auto* presetRow = new QHBoxLayout;
    for (size_t i = 0; i < std::size(presets); ++i) {
        const auto p = presets[i];
        connect(presetButtons[i], &QPushButton::clicked, this,
                pelmo::ui::guarded([this, p] { applyPreset(p.protein, p.carbs, p.fat); }));
        presetRow->addWidget(presetButtons[i]);
    }
    presetRow->addStretch();
    connect(zoneButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &RatioSelectorDialog::calculateZone));
    connect(okButton, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &RatioSelectorDialog::acceptRatio));
    // Cancel rejects without calling applyRatio, so the dialog itself writes nothing to the
    // person.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(gradient, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &RatioSelectorDialog::pickGradient));

    auto* rows = new QGridLayout;
    QSpinBox* spins[] = {proteinBox, carbsBox, fatBox};
    // Row r holds label 2+2r, its box and label 3+2r: r = 1 gives Label4, the carbohydrate box and
    // Label5.
    for (int r = 0; r < 3; ++r) {
        rows->addWidget(label(2 + 2 * r), r, 0);
        rows->addWidget(spins[r], r, 1);
        rows->addWidget(label(3 + 2 * r), r, 2);
    }
    rows->addWidget(label(8), 3, 1);
    rows->addWidget(label(9), 4, 0, Qt::AlignRight);
    rows->addWidget(totalEdit, 4, 1);
    rows->addWidget(label(10), 4, 2);
    // The empty fourth column takes the spare width, so the three used columns keep their natural
    // size.
    rows->setColumnStretch(3, 1);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(zoneButton);
    commandRow->addStretch();
    commandRow->addWidget(okButton);
    commandRow->addWidget(cancelButton);
    auto* body = new QVBoxLayout(gradient);
    body->addWidget(label(1));
    body->addSpacing(8);
    body->addLayout(rows);
    body->addSpacing(8);
    body->addLayout(presetRow);
    body->addStretch();
    body->addLayout(commandRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gradient);

    // The gradient and every label font are registered before the ini file is named.
    placement = new pelmo::ui::WindowState(this);
    placement->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    placement->addGradient(gradient);
    for (QLabel* l : Labels)
        placement->addFont(l);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146pickRatio.ini")));
    // Gives the total field its colour from the start.
    showTotal();
}

RatioSelectorDialog::~RatioSelectorDialog() = default;

void RatioSelectorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring the window from minimized, leave the boxes as the user
    // left them; a show from the program reloads the stored ratio.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { showStoredRatio(); });
}

void RatioSelectorDialog::showStoredRatio() {
    // Each setValue fires showTotal, so intermediate totals flash by; values outside a box's range
    // are clamped by QSpinBox.
    proteinBox->setValue(storedPercent(person_, pelmo::col::PercentProtein));
    carbsBox->setValue(storedPercent(person_, pelmo::col::PercentCarbs));
    fatBox->setValue(storedPercent(person_, pelmo::col::PercentFat));
}

void RatioSelectorDialog::showTotal() {
    const qint64 total = qint64(proteinBox->value()) + carbsBox->value() + fatBox->value();
    totalEdit->setText(QString::number(total));
    // The colour depends on the same text test that acceptRatio applies, so lime means OK will be
    // taken.
    totalEdit->setStyleSheet(totalEdit->text() == QLatin1String("100")
                                 ? QStringLiteral("QLineEdit { background: lime; color: black; }")
                                 : QStringLiteral("QLineEdit { background: navy; color: lime; }"));
}

void RatioSelectorDialog::applyPreset(int protein, int carbs, int fat) {
    proteinBox->setValue(protein);
    carbsBox->setValue(carbs);
    fatBox->setValue(fat);
}

void RatioSelectorDialog::acceptRatio() {
    // For example 30/40/25 shows "95": the message appears and the dialog stays open.
    if (totalEdit->text() != QLatin1String("100")) {
        Dialogs::instance().information(
            QStringLiteral("Your total must equal 100. Please adjust some portions or pick a valid ratio."));
        return;
    }
    // accept runs only after applyRatio returns normally.
    pelmo::people::applyRatio(person_, proteinBox->value(), carbsBox->value(), fatBox->value());
    accept();
}

void RatioSelectorDialog::calculateZone() {
    // When applyZone returns false the dialog stays open with its boxes unchanged.
    if (pelmo::people::applyZone(person_)) accept();
}

void RatioSelectorDialog::pickGradient() {
    pelmo::ui::SetGradient(gradient, this);
}

void RatioSelectorDialog::pickLabelFont(QLabel* clicked) {
    // The position in Labels plus one is the label's number; eventFilter only passes labels that
    // are in Labels.
    const int number = int(std::find(Labels.begin(), Labels.end(), clicked) - Labels.begin()) + 1;
    const bool shared = sharesFont(number);
    // A shared label starts the font dialog from Label2's font, the group's common one.
    const std::optional<QFont> font = Dialogs::instance().font(shared ? label(2)->font() : clicked->font());
    // A cancelled font dialog changes nothing.
    if (!font) return;
    if (!shared) {
        clicked->setFont(*font);
        return;
    }
    // The chosen font goes to all seven shared labels at once.
    for (int n : SharedFontLabels)
        label(n)->setFont(*font);
}

bool RatioSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only presses on the dialog's own labels are consumed; everything else goes to the base
    // filter.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* l = qobject_cast<QLabel*>(watched); l && std::find(Labels.begin(), Labels.end(), l) != Labels.end()) {
            pelmo::ui::runGuarded([this, l] { pickLabelFont(l); });
            return true;
        }
    return QDialog::eventFilter(watched, event);
}
