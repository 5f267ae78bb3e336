// The Progress Tracker's entry panels: adding a reading from each tab's boxes, and what the boxes
// show as they change.
#include "datamodule/datamodule.h"
#include "datamodule/window_hooks.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/formats.h"
#include "platform/ui/guarded.h"
#include "schema/columns.h"
#include "tracker/measurement_frame.h"
#include "tracker/pages/library_picker.h"
#include "tracker/pages/reading_page.h"
#include "tracker/results_frame.h"
#include "tracker/tracker_entries.h"
#include "tracker/tracker_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <cmath>

using pelmo::ui::guarded;
namespace col = pelmo::col;
using namespace pelmo::tracker;

namespace {

// Used as indexes into pages_, so each value must name the page at that position; only BG and
// Measure are used in this file.
enum Grid { BG, BP, Chol, Ex, VLG, Ketosis, Weight, Measure, Med };

const QString LabelDate = QStringLiteral("ddd, mmm dd, yyyy");

// Looks the widget up by object name anywhere among the window's descendants. Debug builds assert
// that it exists. Each handler looks its boxes up again on every call rather than caching
// pointers.
template <class T> T* named(const QObject* window, const char* name) {
    T* widget = window->findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(widget);
    return widget;
}

// The "zero date" an emptied date box stands for.
const QDate ZeroDate(1899, 12, 30);

// Builds the picker list for the vitalog field box from the Field_Name column of VLGDefaults.
// Empty names and repeats are skipped, and the rest are sorted ignoring case. For example, "b",
// "A", "", "b" become "A", "b". Each item shows one column and uses the name itself as its key,
// which is why showVitalogField looks defaults up by text.
std::vector<LibraryPicker::Item> vitalogItems(DataModule& dm) {
    db::Table& library = dm.VLGDefaults;
    QStringList names;
    for (const QVariant& name : library.columnValues(library.fieldByName(col::Field_Name).index()))
        if (!name.toString().isEmpty() && !names.contains(name.toString())) names << name.toString();
    names.sort(Qt::CaseInsensitive);
    std::vector<LibraryPicker::Item> items;
    for (const QString& name : names)
        items.push_back({{name}, name});
    return items;
}

// Each item shows name, amount and measure, and is keyed by the row's auto-increment key. Two
// medications sharing a name therefore stay distinct, and showMedication looks them up by that
// key. The four columns come back in the order requested, so rows[0] to rows[3] follow that order.
std::vector<LibraryPicker::Item> medicationItems(DataModule& dm) {
    db::Table& library = dm.Med_Names;
    const auto index = [&library](const QString& name) { return library.fieldByName(name).index(); };
    const auto rows = library.columnValues({index(QStringLiteral("Medication_Name")),
                                            index(QStringLiteral("Medication_Amount")),
                                            index(QStringLiteral("Medication_Measure")), index(col::AutoIncKey)});
    std::vector<LibraryPicker::Item> items;
    // The row count is taken from the name column; a table with no rows gives no items.
    for (size_t i = 0; i < rows.front().size(); ++i)
        items.push_back({{rows[0][i].toString(), rows[1][i].isNull() ? QString() : rows[1][i].toString(),
                          rows[2][i].toString()},
                         rows[3][i]});
    return items;
}

} // namespace

// Wires every add button, both library pickers and the boxes whose labels or colours follow their
// values. It then brings those labels and colours in line with the values the boxes start with.
void ProgressTrackerWindow::connectEntryPanels() {
    // Every handler is wrapped by guarded with this window before it is connected.
    const auto button = [this](const char* name, void (ProgressTrackerWindow::*handler)()) {
        connect(named<QPushButton>(this, name), &QPushButton::clicked, this, guarded(this, handler));
    };
    button("cxButton18", &ProgressTrackerWindow::addGlucoseRow);
    button("cxButton20", &ProgressTrackerWindow::addBloodPressureRow);
    button("cxButton23", &ProgressTrackerWindow::addCholesterolRow);
    button("cxButton28", &ProgressTrackerWindow::addVitalogRow);
    button("cxButton31", &ProgressTrackerWindow::addKetosisRow);
    button("cxButton33", &ProgressTrackerWindow::addWeightRow);
    button("cxButton38", &ProgressTrackerWindow::addMedicationRow);
    connect(measurementFrame->addButton(), &QPushButton::clicked, this,
            guarded(this, &ProgressTrackerWindow::addMeasurementRow));
    connect(resultsButton, &QPushButton::clicked, this, guarded(this, &ProgressTrackerWindow::toggleResults));

    auto* fields = named<LibraryPicker>(this, "cxLookupComboBox2");
    // The source is a lambda, so the library is read again whenever the picker asks for items, not
    // once here.
    fields->setSource([this] { return vitalogItems(dm_); });
    connect(fields, &LibraryPicker::chosen, this, guarded(this, &ProgressTrackerWindow::showVitalogField));
    auto* medications = named<LibraryPicker>(this, "cxExtLookupComboBox1");
    medications->setSource([this] { return medicationItems(dm_); },
                           {QStringLiteral("Med Name"), QStringLiteral("Amount"), QStringLiteral("Measure")});
    connect(medications, &LibraryPicker::chosen, this, guarded(this, &ProgressTrackerWindow::showMedication));

    // Only the actual-weight box is watched; a change to the goal box alone does not recolour
    // either box.
    connect(named<QDoubleSpinBox>(this, "cxSpinEdit16"), &QDoubleSpinBox::valueChanged, this,
            guarded(this, &ProgressTrackerWindow::compareWeightToGoal));
    connect(named<QTimeEdit>(this, "cxTimeEdit5"), &QTimeEdit::timeChanged, this,
            guarded(this, &ProgressTrackerWindow::showKetosisTime));
    connect(measurementFrame->dateEdit(), &QDateEdit::dateChanged, this,
            guarded(this, &ProgressTrackerWindow::showMeasurementDate));
    // The boxes show what they were made with.
    compareWeightToGoal();
    // These signals fire only on a change, so without these calls the ketosis label and
    // measurement date label would stay blank until the first edit.
    showKetosisTime();
    showMeasurementDate();

    // Each date box writes its date out in the label above it.
    for (const auto& [box, label] : {std::pair{"cxDateEdit3", "Label63"}, std::pair{"cxDateEdit4", "Label38"},
                                     std::pair{"cxDateEdit5", "Label45"}, std::pair{"cxDateEdit6", "Label59"},
                                     std::pair{"cxDateEdit7", "Label90"}, std::pair{"cxDateEdit8", "Label46"},
                                     std::pair{"cxDateEdit11", "Label21"}, std::pair{"cxDateEdit9", "Label3"}}) {
        // Each pair ties a date box to its caption; the label names are taken as they stand.
        QLabel* caption = named<QLabel>(this, label);
        QDateEdit* date = named<QDateEdit>(this, box);
        const auto show = [caption, date] { caption->setText(pelmo::ui::Formats::date(date->date(), LabelDate)); };
        // The caption is the connection's context object, so the connection is dropped if the
        // caption is destroyed.
        connect(date, &QDateEdit::dateChanged, caption, show);
        // Fills the caption once now, for the same reason as the calls above.
        show();
    }
    // A reading needs its date: one left empty is today's.
    for (const char* name : {"cxDateEdit3", "cxDateEdit4", "cxDateEdit5"}) {
        // Only the glucose, blood pressure and cholesterol date boxes get this fallback.
        QDateEdit* box = named<QDateEdit>(this, name);
        connect(box, &QDateEdit::editingFinished, box, [box] {
            // Runs when editing ends, so a date that is invalid, equal to ZeroDate or earlier is
            // replaced by today before any add reads it.
            if (!box->date().isValid() || box->date() <= ZeroDate) box->setDate(QDate::currentDate());
        });
    }
}

// ---- Adding entries ----

void ProgressTrackerWindow::addGlucoseRow() {
    // The grid keeps still until the row is in.
    const grid::UpdateGuard still(*pages_[BG]->view());
    // The entry is the date, the time and a list of column/value pairs; addReading takes the table
    // from the Reading kind.
    addReading(dm_, Reading::Glucose,
               {named<QDateEdit>(this, "cxDateEdit3")->date(),
                named<QTimeEdit>(this, "cxTimeEdit1")->time(),
                {{QStringLiteral("Reading"), named<QDoubleSpinBox>(this, "cxSpinEdit1")->value()},
                 {col::Measure, named<QComboBox>(this, "cxComboBox10")->currentText()},
                 {col::Notes, named<QLineEdit>(this, "cxTextEdit1")->text()}}});
}

// Heart rate is stored in the same row as both pressures, read from whole-number spin boxes.
void ProgressTrackerWindow::addBloodPressureRow() {
    addReading(dm_, Reading::Pressure,
               {named<QDateEdit>(this, "cxDateEdit4")->date(),
                named<QTimeEdit>(this, "cxTimeEdit2")->time(),
                {{QStringLiteral("Systolic"), named<QSpinBox>(this, "cxSpinEdit2")->value()},
                 {QStringLiteral("Diastolic"), named<QSpinBox>(this, "cxSpinEdit3")->value()},
                 {QStringLiteral("Heart_Rate"), named<QSpinBox>(this, "cxSpinEdit4")->value()},
                 {col::Notes, named<QLineEdit>(this, "cxTextEdit2")->text()}}});
}

// Cholesterol has no time box, so the time is left default-constructed (a null QTime).
void ProgressTrackerWindow::addCholesterolRow() {
    addReading(dm_, Reading::Cholesterol,
               {named<QDateEdit>(this, "cxDateEdit5")->date(),
                {},
                {{QStringLiteral("LDL"), named<QDoubleSpinBox>(this, "cxSpinEdit5")->value()},
                 {QStringLiteral("HDL"), named<QDoubleSpinBox>(this, "cxSpinEdit6")->value()},
                 {QStringLiteral("VLDL"), named<QDoubleSpinBox>(this, "cxSpinEdit7")->value()},
                 {QStringLiteral("Triglycerides"), named<QDoubleSpinBox>(this, "cxSpinEdit8")->value()},
                 {col::Notes, named<QLineEdit>(this, "cxTextEdit3")->text()}}});
}

// The value is stored under a column literally named "mg/dL".
void ProgressTrackerWindow::addKetosisRow() {
    addReading(dm_, Reading::Ketosis,
               {named<QDateEdit>(this, "cxDateEdit8")->date(),
                named<QTimeEdit>(this, "cxTimeEdit5")->time(),
                {{QStringLiteral("mg/dL"), named<QDoubleSpinBox>(this, "cxSpinEdit14")->value()},
                 {col::Notes, named<QLineEdit>(this, "cxTextEdit7")->text()}}});
}

// Goal and actual weight are both saved with each row, so a row records the goal that held on its
// date.
void ProgressTrackerWindow::addWeightRow() {
    addReading(dm_, Reading::Weights,
               {named<QDateEdit>(this, "cxDateEdit9")->date(),
                {},
                {{col::GoalWeight, named<QDoubleSpinBox>(this, "cxSpinEdit15")->value()},
                 {col::ActualWeight, named<QDoubleSpinBox>(this, "cxSpinEdit16")->value()},
                 {col::Notes, named<QLineEdit>(this, "cxTextEdit8")->text()}}});
}

// The field goes in as the picker's text, not its key, matching how vitalogItems keys items by
// name.
void ProgressTrackerWindow::addVitalogRow() {
    addVitalogEntry(dm_, {named<QDateEdit>(this, "cxDateEdit7")->date(), named<QTimeEdit>(this, "cxTimeEdit4")->time(),
                          named<QComboBox>(this, "cxLookupComboBox2")->currentText(),
                          named<QDoubleSpinBox>(this, "cxSpinEdit13")->value(), named<QLineEdit>(this, "cxTextEdit6")->text()});
}

void ProgressTrackerWindow::addMedicationRow() {
    // The braces fill MedicationEntry positionally, so the order of these boxes must follow the
    // order of its members.
    addMedicationEntry(dm_, {named<QDateEdit>(this, "cxDateEdit11")->date(), named<QTimeEdit>(this, "cxTimeEdit6")->time(),
                             named<QComboBox>(this, "cxExtLookupComboBox1")->currentText(),
                             named<QDoubleSpinBox>(this, "cxSpinEdit27")->value(), named<QLineEdit>(this, "cxTextEdit12")->text(),
                             named<QLineEdit>(this, "cxTextEdit11")->text(), named<QLineEdit>(this, "cxTextEdit10")->text()});
}

// Date only; the time and value list start empty and are filled below.
void ProgressTrackerWindow::addMeasurementRow() {
    ReadingEntry entry{measurementFrame->dateEdit()->date(), {}, {}};
    // One value per measurement box, each stored under the column that measurementColumn gives for
    // it, with Notes appended last.
    for (int i = 0; i < pelmo::hooks::MeasurementBoxCount; ++i) {
        const auto box = pelmo::hooks::MeasurementBox(i);
        entry.values.emplace_back(pelmo::hooks::measurementColumn(box), measurementFrame->value(box));
    }
    entry.values.emplace_back(col::Notes, measurementFrame->notesEdit()->text());
    // The guard is taken after all boxes are read, just before the write, and releases at the end
    // of the method.
    const grid::UpdateGuard still(*pages_[Measure]->view());
    addReading(dm_, Reading::Measurements, entry);
}

// ---- The boxes ----

void ProgressTrackerWindow::showVitalogField() {
    // An unknown field, or none chosen, resets the value to 0 and clears the notes rather than
    // keeping the previous field's defaults.
    const std::optional<VitalogDefaults> defaults =
        vitalogDefaults(dm_, named<QComboBox>(this, "cxLookupComboBox2")->currentText());
    named<QDoubleSpinBox>(this, "cxSpinEdit13")->setValue(defaults ? defaults->number : 0);
    named<QLineEdit>(this, "cxTextEdit6")->setText(defaults ? defaults->notes : QString());
}

void ProgressTrackerWindow::showMedication() {
    const std::optional<MedicationDefaults> defaults =
        medicationDefaults(dm_, named<LibraryPicker>(this, "cxExtLookupComboBox1")->currentKey());
    named<QDoubleSpinBox>(this, "cxSpinEdit27")->setValue(defaults ? defaults->amount : 0);
    named<QLineEdit>(this, "cxTextEdit12")->setText(defaults ? defaults->measure : QString());
    // These two boxes are cleared on every choice, so text typed for the previous medication does
    // not carry over.
    named<QLineEdit>(this, "cxTextEdit11")->clear();
    named<QLineEdit>(this, "cxTextEdit10")->clear();
}

void ProgressTrackerWindow::compareWeightToGoal() {
    auto* goal = named<QDoubleSpinBox>(this, "cxSpinEdit15");
    auto* actual = named<QDoubleSpinBox>(this, "cxSpinEdit16");
    // The boxes' values, as they show them.
    const bool equal = std::lround(goal->value() * 100) == std::lround(actual->value() * 100);
    // Both boxes get the same colour, so the pair always shows the result together.
    for (QDoubleSpinBox* box : {goal, actual}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, equal ? QColor(0x00, 0xff, 0x00) : QColor(Qt::white));
        box->setPalette(palette);
    }
}

// Called on every time change of the ketosis time box and once at setup.
void ProgressTrackerWindow::showKetosisTime() {
    named<QLabel>(this, "Label47")->setText(
        pelmo::ui::Formats::time(named<QTimeEdit>(this, "cxTimeEdit5")->time(), QStringLiteral("hh:mm ampm")));
}

// Uses the same LabelDate format as the other date captions.
void ProgressTrackerWindow::showMeasurementDate() {
    measurementFrame->dateLabel()->setText(
        pelmo::ui::Formats::date(measurementFrame->dateEdit()->date(), LabelDate));
}

// Which state the panel is in is known only from the button's text, so the text tested here must
// match exactly the text set in the else branch.
void ProgressTrackerWindow::toggleResults() {
    if (resultsButton->text() == QLatin1String("Calculate Progress Results")) {
        resultsFrame->show();
        measurementFrame->hide();
        resultsButton->setText(QStringLiteral("Hide Results"));
    } else {
        resultsFrame->hide();
        measurementFrame->show();
        resultsButton->setText(QStringLiteral("Calculate Progress Results"));
        // Returning to entry focuses the measurement date and sets it to today. A change of date
        // also refreshes the date label through showMeasurementDate.
        measurementFrame->dateEdit()->setFocus();
        measurementFrame->dateEdit()->setDate(QDate::currentDate());
    }
    // The results are reset on both showing and hiding.
    resultsFrame->ResetResults();
}
