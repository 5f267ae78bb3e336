/*
 * Builds the entry row of each tracker tab. buildEntryPanel finds the grid's entryPanel name in
 * its table and runs the matching builder on the given panel. Each builder drives one
 * PanelBuilder, which places boxes left to right with a caption above each and keeps a running
 * column count; builders step that count back to stack extra labels in one column. Below the boxes
 * sits a button row with the Add button, any extra buttons and Help, kept to the left by a
 * trailing stretch. Only the Help buttons are connected here, and each widget gets its object name
 * here.
 */
#include "tracker/pages/entry_panels.h"

#include "tracker/pages/library_picker.h"

#include "platform/ui/help_router.h"
#include "platform/ui/widgets.h"
#include "tracker/tracker_commands.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cstring>

namespace pelmo::tracker {

namespace {

// The boxes of a panel side by side, each under its caption, the buttons at the right.
class PanelBuilder {
public:
    // The panel takes the outer layout, which owns the grid and the button row. The builder
    // therefore holds plain pointers and can go out of scope once building is done.
    explicit PanelBuilder(QWidget* panel) : panel_(panel), layout_(new QGridLayout), buttons_(new QHBoxLayout) {
        auto* outer = new QVBoxLayout(panel);
        outer->addLayout(layout_);
        outer->addLayout(buttons_);
        // The stretch is the row's only item at first. Every later insert at count() - 1 lands
        // just before it, so it stays last and the buttons pack to the left.
        buttons_->addStretch(1);
    }

    // Row 0 takes the caption and row 1 the box, both in the next free column, and then column_
    // moves on by one.
    template <class Box> Box* add(Box* box, const char* name, const QString& caption) {
        box->setObjectName(QString::fromLatin1(name));
        QLabel* label = new QLabel(caption, panel_);
        label->setBuddy(box);
        layout_->addWidget(label, 0, column_);
        layout_->addWidget(box, 1, column_++);
        return box;
    }
    // The "Date" box with the label above it that shows the date written out.
    QDateEdit* date(const char* name, const char* label) {
        auto* box = new QDateEdit(panel_);
        box->setObjectName(QString::fromLatin1(name));
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Unlike add, this caption gets its own object name and no buddy.
        layout_->addWidget(ui::newLabel(panel_, QString::fromLatin1(label), QStringLiteral("Date")), 0, column_);
        layout_->addWidget(box, 1, column_++);
        return box;
    }
    QTimeEdit* time(const char* name) {
        auto* box = new QTimeEdit(panel_);
        // 12-hour time with AM/PM.
        box->setDisplayFormat(QStringLiteral("hh:mm AP"));
        return add(box, name, QStringLiteral("Time"));
    }
    // Range 0 to 99999, stepping 0.1 per arrow press whatever the number of decimals.
    QDoubleSpinBox* number(const char* name, const QString& caption, int decimals) {
        auto* box = new QDoubleSpinBox(panel_);
        box->setRange(0, 99999);
        box->setDecimals(decimals);
        box->setSingleStep(0.1);
        return add(box, name, caption);
    }
    QSpinBox* whole(const char* name, const QString& caption) {
        auto* box = new QSpinBox(panel_);
        box->setRange(0, 99999);
        return add(box, name, caption);
    }
    QLineEdit* text(const char* name, const QString& caption, int maxLength) {
        auto* box = new QLineEdit(panel_);
        box->setMaxLength(maxLength);
        return add(box, name, caption);
    }
    QComboBox* choice(const char* name, const QString& caption, const QStringList& items = {}) {
        auto* box = new QComboBox(panel_);
        // Editable, so the user may type a value that is not in the list.
        box->setEditable(true);
        box->addItems(items);
        box->setMinimumContentsLength(14);
        return add(box, name, caption);
    }
    // Places a widget with no caption in the given row of the next column. Used with a step back
    // of column(), row 2 or row 0 stacks it under or over a neighbour.
    QWidget* place(QWidget* widget, int row = 1) {
        layout_->addWidget(widget, row, column_++);
        return widget;
    }
    // "&Add This Entry", further buttons, and "&Help" on the tab's topic.
    void buttons(const char* add, const char* help, std::initializer_list<QPushButton*> more = {}) {
        // columnCount() is one past the last used column, so the stretch goes to an empty column
        // and the boxes stay packed to the left.
        layout_->setColumnStretch(layout_->columnCount(), 1);
        QPushButton* entry = ui::newButton(panel_, QString::fromLatin1(add), QStringLiteral("&Add This Entry"));
        buttons_->insertWidget(buttons_->count() - 1, entry);
        for (QPushButton* button : more)
            buttons_->insertWidget(buttons_->count() - 1, button);
        // Help's object name is the Add button's name plus Help, for example cxButton18Help.
        QPushButton* helpButton =
            ui::newButton(panel_, QStringLiteral("%1Help").arg(QString::fromLatin1(add)), QStringLiteral("&Help"));
        const QString topic = QString::fromLatin1(help);
        // The topic is captured by value, and the connection's context is the button itself, so
        // the connection ends with the button.
        QObject::connect(helpButton, &QPushButton::clicked, helpButton, [topic] { ui::HelpRouter::showTopic(topic); });
        buttons_->insertWidget(buttons_->count() - 1, helpButton);
    }
    // A group shown at the start of the button row.
    void besideButtons(QWidget* widget) { buttons_->insertWidget(0, widget); }
    QWidget* panel() const { return panel_; }
    QGridLayout* layout() const { return layout_; }
    // Returned as a reference so that builders can step it back with --b.column() and put the next
    // widget in the same column.
    int& column() { return column_; }

private:
    QWidget* panel_;
    QGridLayout* layout_;
    QHBoxLayout* buttons_;
    int column_ = 0;
};

void bloodGlucose(PanelBuilder& b, const TrackerGrid& g) {
    b.date("cxDateEdit3", "Label63");
    b.time("cxTimeEdit1");
    // Reading starts at 5.5, shown with two decimals.
    b.number("cxSpinEdit1", QStringLiteral("Reading"), 2)->setValue(5.5);
    b.choice("cxComboBox10", QStringLiteral("Measure"), {"mmol/L", "mg/dL", "mg/cc"});
    b.text("cxTextEdit1", QStringLiteral("Notes"), 80);
    b.buttons("cxButton18", g.help);
}

void bloodPressure(PanelBuilder& b, const TrackerGrid& g) {
    b.date("cxDateEdit4", "Label38");
    b.time("cxTimeEdit2");
    b.whole("cxSpinEdit2", QStringLiteral("Systolic"));
    b.whole("cxSpinEdit3", QStringLiteral("Diastolic"));
    b.whole("cxSpinEdit4", QStringLiteral("Heart Rate"));
    b.text("cxTextEdit2", QStringLiteral("Notes"), 80);
    b.buttons("cxButton20", g.help);
}

void cholesterol(PanelBuilder& b, const TrackerGrid& g) {
    b.date("cxDateEdit5", "Label45");
    b.number("cxSpinEdit5", QStringLiteral("LDL"), 3);
    b.number("cxSpinEdit6", QStringLiteral("HDL"), 3);
    b.number("cxSpinEdit7", QStringLiteral("VLDL"), 3);
    b.number("cxSpinEdit8", QStringLiteral("Triglycerides"), 3);
    b.text("cxTextEdit3", QStringLiteral("Notes"), 80);
    b.buttons("cxButton23", g.help);
}

void exercise(PanelBuilder& b, const TrackerGrid& g) {
    QWidget* panel = b.panel();
    b.date("cxDateEdit6", "Label59");
    b.time("cxTimeEdit3");
    // Column trace: date 0, time 1, picker 2, Label57 3 with METS above it, Minutes 4 and Label52
    // 5. Distance or Weight, Sets, Reps, Heart Rate and Notes then take columns 6 to 10.
    b.add(new LibraryPicker(b.panel()), "cxExtLookupComboBox2", QStringLiteral("Exercise"))
        ->setMinimumContentsLength(18);
    // The two labels that change with the entry are as wide as their widest text from the start, so
    // that the boxes after them stay where they are.
    const auto steady = [](QLabel* label, const QString& widest) {
        // The minimum width is four pixels beyond the widest text's advance width.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 4);
        return label;
    };
    b.place(steady(ui::newLabel(panel, QStringLiteral("Label57"), QStringLiteral("1.000")),
                   QStringLiteral("No METS rating!")));
    // column() - 1 is the column Label57 just took, so METS sits over it as its caption.
    b.layout()->addWidget(new QLabel(QStringLiteral("METS"), panel), 0, b.column() - 1);
    b.whole("cxSpinEdit9", QStringLiteral("Minutes"));
    b.place(steady(ui::newLabel(panel, QStringLiteral("Label52")), QStringLiteral("H: 9999 m: 59")));
    b.text("cxTextEdit4", QStringLiteral("Distance or Weight"), 30);
    b.whole("cxSpinEdit10", QStringLiteral("Sets"));
    b.whole("cxSpinEdit11", QStringLiteral("Reps"));
    // Heart Rate starts at 78.
    b.whole("cxSpinEdit12", QStringLiteral("Heart Rate"))->setValue(78);
    b.text("cxTextEdit5", QStringLiteral("Notes"), 80);

    auto* zone = new QGroupBox(QStringLiteral("Target Heart Rate Zone (BPM)"), panel);
    zone->setObjectName(QStringLiteral("cxGroupBox1"));
    auto* zoneRow = new QHBoxLayout(zone);
    zoneRow->addWidget(ui::newLabel(zone, QStringLiteral("Label66"), QStringLiteral("???")));
    zoneRow->addWidget(new QLabel(QStringLiteral("to"), zone));
    zoneRow->addWidget(ui::newLabel(zone, QStringLiteral("Label68"), QStringLiteral("???")));
    // The group goes first in the button row, ahead of the buttons inserted next.
    b.besideButtons(zone);

    b.buttons("cxButton25", g.help,
              {ui::newButton(panel, QStringLiteral("cxButton40"), QStringLiteral("Replace &This Entry")),
               ui::newButton(panel, QStringLiteral("cxButton26"), QStringLiteral("Manage &Exercise Library"))});
}

void vitalog(PanelBuilder& b, const TrackerGrid& g) {
    b.date("cxDateEdit7", "Label90");
    b.time("cxTimeEdit4");
    b.add(new LibraryPicker(b.panel()), "cxLookupComboBox2", QStringLiteral("Field Name"))
        ->setMinimumContentsLength(14);
    b.number("cxSpinEdit13", QStringLiteral("Number"), 3);
    b.text("cxTextEdit6", QStringLiteral("Notes"), 60);
    b.buttons("cxButton28", g.help,
              {ui::newButton(b.panel(), QStringLiteral("cxButton27"), QStringLiteral("Vitalog Library"))});
}

void ketosis(PanelBuilder& b, const TrackerGrid& g) {
    b.date("cxDateEdit8", "Label46");
    b.time("cxTimeEdit5");
    // column() - 1 is the time box's column 1, so Label47 goes in row 2 under the time box.
    b.layout()->addWidget(ui::newLabel(b.panel(), QStringLiteral("Label47")), 2, b.column() - 1);
    b.number("cxSpinEdit14", QStringLiteral("mg/dL"), 2);
    b.text("cxTextEdit7", QStringLiteral("Notes"), 80);
    b.buttons("cxButton31", g.help);
}

void weights(PanelBuilder& b, const TrackerGrid& g) {
    QWidget* panel = b.panel();
    b.date("cxDateEdit9", "Label3");
    // Goal Weight is captioned at (0, 1). Its lbs label takes row 2, and the column is stepped
    // back so the box lands in row 1 of the same column. Actual Weight repeats this in column 2.
    b.layout()->addWidget(ui::newLabel(panel, QStringLiteral("Label1"), QStringLiteral("Goal Weight")), 0, b.column());
    b.place(ui::newLabel(panel, QStringLiteral("Label4"), QStringLiteral("lbs")), 2);
    --b.column();
    auto* goal = new QDoubleSpinBox(panel);
    goal->setObjectName(QStringLiteral("cxSpinEdit15"));
    goal->setRange(0, 99999);
    b.place(goal);
    b.layout()->addWidget(ui::newLabel(panel, QStringLiteral("Label2"), QStringLiteral("Actual Weight")), 0, b.column());
    b.place(ui::newLabel(panel, QStringLiteral("Label5"), QStringLiteral("lbs")), 2);
    --b.column();
    auto* actual = new QDoubleSpinBox(panel);
    actual->setObjectName(QStringLiteral("cxSpinEdit16"));
    actual->setRange(0, 99999);
    b.place(actual);
    b.text("cxTextEdit8", QStringLiteral("Notes"), 80);
    // With the same step back, Label25 sits over DBText6 in column 4. The picture then spans rows
    // 0 to 2 of column 5.
    b.place(ui::newLabel(panel, QStringLiteral("Label25"), QStringLiteral("Latest picture of")), 0);
    --b.column();
    b.place(ui::newLabel(panel, QStringLiteral("DBText6")));
    QLabel* picture = ui::newLabel(panel, QStringLiteral("Image2"));
    picture->setFixedSize(120, 120);
    // Scaled contents stretch any picture to fill the fixed 120 by 120 box.
    picture->setScaledContents(true);
    picture->setFrameShape(QFrame::Box);
    b.layout()->addWidget(picture, 0, b.column()++, 3, 1);
    b.buttons("cxButton33", g.help);
}

void medications(PanelBuilder& b, const TrackerGrid& g) {
    b.date("cxDateEdit11", "Label21");
    b.time("cxTimeEdit6");
    auto* medication = b.add(new LibraryPicker(b.panel()), "cxExtLookupComboBox1", QStringLiteral("Medication"));
    medication->setMinimumContentsLength(20);
    // Typed medication names are cut at 50 characters, the same limit as Measure and Reason.
    medication->lineEdit()->setMaxLength(50);
    b.number("cxSpinEdit27", QStringLiteral("Amount"), 2);
    b.text("cxTextEdit12", QStringLiteral("Measure"), 50);
    b.text("cxTextEdit11", QStringLiteral("Reason"), 50);
    b.text("cxTextEdit10", QStringLiteral("Notes"), 80);
    b.buttons("cxButton38", g.help,
              {ui::newButton(b.panel(), QStringLiteral("cxButton39"), QStringLiteral("Medications Library"))});
}

} // namespace

// Every name in the table is different, so at most one builder runs. An entryPanel that is not in
// the table leaves the panel empty.
void buildEntryPanel(const TrackerGrid& grid, QWidget* panel) {
    static const struct {
        const char* panel;
        void (*build)(PanelBuilder&, const TrackerGrid&);
    } panels[] = {{"Panel18", bloodGlucose}, {"Panel15", bloodPressure}, {"Panel16", cholesterol},
                  {"Panel17", exercise},     {"Panel21", vitalog},       {"Panel13", ketosis},
                  {"Panel14", weights},      {"Panel19", medications}};
    for (const auto& entry : panels)
        if (std::strcmp(entry.panel, grid.entryPanel) == 0) {
            // A fresh builder for each call, so its column count starts at 0 for each panel.
            PanelBuilder builder(panel);
            entry.build(builder, grid);
        }
}

} // namespace pelmo::tracker
