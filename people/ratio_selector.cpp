#include "people/ratio_selector.h"

#include "platform/ui/gradient_dialog.h"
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

bool sharesFont(int number) {
    for (int n : SharedFontLabels)
        if (n == number) return true;
    return false;
}

int storedPercent(const db::DataSet& person, const QString& column) {
    return int(pelmo::ui::Formats::roundHalfEven(person.fieldByName(column).asFloat()));
}

} // namespace

RatioSelectorDialog::RatioSelectorDialog(db::DataSet& person, QWidget* parent)
    : QDialog(parent), person_(person) {
    setObjectName(QStringLiteral("Form30"));
    setWindowTitle(QStringLiteral("P/C/F  Ratio Selector"));

    // The gradient is the window's background; its words stay dark on its light default.
    EsGradient1 = new pelmo::ui::GradientPanel(this);
    EsGradient1->setObjectName(QStringLiteral("EsGradient1"));
    EsGradient1->setFromColor(Qt::white);
    EsGradient1->setToColor(QColor(176, 196, 222));
    EsGradient1->setDirection(pelmo::ui::GradientPanel::Direction::Vertical);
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
        QLabel* l = new QLabel(QString::fromLatin1(captions[i]), EsGradient1);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->installEventFilter(this);
        Labels[size_t(i)] = l;
    }
    auto spin = [this](const char* name, int maximum) {
        auto* box = new QSpinBox(EsGradient1);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(0, maximum); // a negative percent becomes 0
        connect(box, &QSpinBox::valueChanged, this,
                pelmo::ui::guarded(this, &RatioSelectorDialog::cxSpinEditPropertiesChange));
        return box;
    };
    cxSpinEdit1 = spin("cxSpinEdit1", std::numeric_limits<int>::max());
    cxSpinEdit2 = spin("cxSpinEdit2", 100);
    cxSpinEdit3 = spin("cxSpinEdit3", 100);
    cxTextEdit1 = new QLineEdit(QStringLiteral("100"), EsGradient1);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->setReadOnly(true);
    cxTextEdit1->setFocusPolicy(Qt::NoFocus);
    cxTextEdit1->setFixedWidth(60);

    auto button = [this](const char* name, const char* caption, const QString& hint = {}) {
        return pelmo::ui::newButton(EsGradient1, QString::fromLatin1(name), QString::fromLatin1(caption), hint);
    };
    cxButton1 = button("cxButton1", "15/55/30");
    cxButton2 = button("cxButton2", "30/40/30");
    cxButton3 = button("cxButton3", "45/10/45");
    cxButton4 = button("cxButton4", "40/20/40");
    cxButton5 = button("cxButton5", "&Very Low Carb", QStringLiteral("Atkins Induction phase level"));
    cxButton6 = button("cxButton6", "Calc &Zone");
    cxButton7 = button("cxButton7", "&OK");
    cxButton8 = button("cxButton8", "&Cancel");
    const struct {
        QPushButton* button;
        int protein, carbs, fat;
    } presets[] = {{cxButton1, 15, 55, 30}, {cxButton2, 30, 40, 30}, {cxButton3, 45, 10, 45},
                   {cxButton4, 40, 20, 40}, {cxButton5, 48, 5, 47}};
    for (const auto& p : presets)
        connect(p.button, &QPushButton::clicked, this,
                pelmo::ui::guarded([this, p] { presetClick(p.protein, p.carbs, p.fat); }));
    connect(cxButton6, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &RatioSelectorDialog::CalcZoneClick));
    connect(cxButton7, &QPushButton::clicked, this, pelmo::ui::guarded(this, &RatioSelectorDialog::OKClick));
    connect(cxButton8, &QPushButton::clicked, this, &QDialog::reject);
    connect(EsGradient1, &pelmo::ui::GradientPanel::doubleClicked, this,
            pelmo::ui::guarded(this, &RatioSelectorDialog::EsGradient1DblClick));

    auto* rows = new QGridLayout;
    QSpinBox* spins[] = {cxSpinEdit1, cxSpinEdit2, cxSpinEdit3};
    for (int r = 0; r < 3; ++r) {
        rows->addWidget(label(2 + 2 * r), r, 0);
        rows->addWidget(spins[r], r, 1);
        rows->addWidget(label(3 + 2 * r), r, 2);
    }
    rows->addWidget(label(8), 3, 1);
    rows->addWidget(label(9), 4, 0, Qt::AlignRight);
    rows->addWidget(cxTextEdit1, 4, 1);
    rows->addWidget(label(10), 4, 2);
    rows->setColumnStretch(3, 1);
    auto* presetRow = new QHBoxLayout;
    for (QPushButton* b : {cxButton1, cxButton2, cxButton3, cxButton4, cxButton5})
        presetRow->addWidget(b);
    presetRow->addStretch();
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(cxButton6);
    commandRow->addStretch();
    commandRow->addWidget(cxButton7);
    commandRow->addWidget(cxButton8);
    auto* body = new QVBoxLayout(EsGradient1);
    body->addWidget(label(1));
    body->addSpacing(8);
    body->addLayout(rows);
    body->addSpacing(8);
    body->addLayout(presetRow);
    body->addStretch();
    body->addLayout(commandRow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(EsGradient1);

    FormStorage1 = new pelmo::ui::WindowState(this);
    FormStorage1->setLoadMessage(pelmo::ui::WindowState::LoadMessage::Section);
    FormStorage1->addGradient(EsGradient1);
    for (QLabel* l : Labels)
        FormStorage1->addFont(l);
    FormStorage1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146pickRatio.ini")));
    cxSpinEditPropertiesChange();
}

RatioSelectorDialog::~RatioSelectorDialog() = default;

void RatioSelectorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { FormShow(); });
}

void RatioSelectorDialog::FormShow() {
    cxSpinEdit1->setValue(storedPercent(person_, pelmo::col::PercentProtein));
    cxSpinEdit2->setValue(storedPercent(person_, pelmo::col::PercentCarbs));
    cxSpinEdit3->setValue(storedPercent(person_, pelmo::col::PercentFat));
}

void RatioSelectorDialog::cxSpinEditPropertiesChange() {
    const qint64 total = qint64(cxSpinEdit1->value()) + cxSpinEdit2->value() + cxSpinEdit3->value();
    cxTextEdit1->setText(QString::number(total));
    cxTextEdit1->setStyleSheet(cxTextEdit1->text() == QLatin1String("100")
                                   ? QStringLiteral("QLineEdit { background: lime; color: black; }")
                                   : QStringLiteral("QLineEdit { background: navy; color: lime; }"));
}

void RatioSelectorDialog::presetClick(int protein, int carbs, int fat) {
    cxSpinEdit1->setValue(protein);
    cxSpinEdit2->setValue(carbs);
    cxSpinEdit3->setValue(fat);
}

void RatioSelectorDialog::OKClick() {
    if (cxTextEdit1->text() != QLatin1String("100")) {
        Dialogs::instance().information(
            QStringLiteral("Your total must equal 100. Please adjust some portions or pick a valid ratio."));
        return;
    }
    pelmo::people::applyRatio(person_, cxSpinEdit1->value(), cxSpinEdit2->value(), cxSpinEdit3->value());
    accept();
}

void RatioSelectorDialog::CalcZoneClick() {
    if (pelmo::people::applyZone(person_)) accept();
}

void RatioSelectorDialog::EsGradient1DblClick() {
    pelmo::ui::SetGradient(EsGradient1, this);
}

void RatioSelectorDialog::labelMouseDown(QLabel* clicked) {
    const int number = int(std::find(Labels.begin(), Labels.end(), clicked) - Labels.begin()) + 1;
    const bool shared = sharesFont(number);
    const std::optional<QFont> font = Dialogs::instance().font(shared ? label(2)->font() : clicked->font());
    if (!font) return;
    if (!shared) {
        clicked->setFont(*font);
        return;
    }
    for (int n : SharedFontLabels)
        label(n)->setFont(*font);
}

bool RatioSelectorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* l = qobject_cast<QLabel*>(watched); l && std::find(Labels.begin(), Labels.end(), l) != Labels.end()) {
            pelmo::ui::runGuarded([this, l] { labelMouseDown(l); });
            return true;
        }
    return QDialog::eventFilter(watched, event);
}
