// A text typed over a whole date or time box, and then an end of the typing that is not a key of the
// box: the focus leaving for each reason, a pop-up, the box or its window hidden, minimised and
// restored, the window deactivated and back, a click into another window, a grid moving its editor
// on. The same events are driven into plain Qt widgets and into this program's (whose application
// reads whole typing), and what each holds is compared after every step.
#include "fixtures.h"
#include "platform/db/datasource.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/grouped_model.h"
#include "platform/grid/navigator.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/typed_date_time.h"
#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace grid;

namespace {

enum class Kind { Date, Time, DateTime };
// Where the box is: alone in its window, bound to a field of a row, a grid cell's editor.
enum class Holder { Lone, Bound, Cell };

QString formatOf(Kind kind) {
    switch (kind) {
    case Kind::Date: return QStringLiteral("yyyy-MM-dd");
    case Kind::Time: return QStringLiteral("hh:mm AP");
    case Kind::DateTime: return QStringLiteral("yyyy-MM-dd HH:mm:ss");
    }
    return {};
}

// What a box of a kind holds, as text: a time box's date and a date box's time are not its own.
QString shown(Kind kind, const QDateTime& value) {
    switch (kind) {
    case Kind::Date: return value.date().toString(Qt::ISODate);
    case Kind::Time: return value.time().toString(Qt::ISODate);
    case Kind::DateTime: return QDateTime(value.date(), value.time()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return {};
}

const QDateTime Start(QDate(2024, 2, 14), QTime(9, 45));

// The value typed, and its text: one a plain box reads key by key as well (the box's own form, or its
// one-digit hour where the plain box's sections would take a separator typed after a full one as a move
// on).
QDateTime typedValue(Kind kind) {
    return kind == Kind::DateTime ? QDateTime(QDate(2024, 2, 21), QTime(2, 10, 5))
                                  : QDateTime(QDate(2024, 2, 21), QTime(9, 10));
}
QString typedText(Kind kind) {
    return kind == Kind::DateTime ? QStringLiteral("2024-02-21 2:10:05")
                                  : QLocale::c().toString(typedValue(kind), formatOf(kind));
}

// A text of a kind's box that cannot be read.
QString unreadableText(Kind kind) {
    static const char* const texts[] = {"2024-13-45", "25:99", "2024-13-45 10:00:00"};
    return QString::fromLatin1(texts[int(kind)]);
}

const char* const column[] = {"Day", "Time", "Stamp"};

// The application's reading of whole typing set aside while the plain widgets are tried.
class WithoutWholeTyping {
public:
    WithoutWholeTyping() { qApp->removeEventFilter(filter_); }
    ~WithoutWholeTyping() { qApp->installEventFilter(filter_); }
    WithoutWholeTyping(const WithoutWholeTyping&) = delete;
    WithoutWholeTyping& operator=(const WithoutWholeTyping&) = delete;

private:
    QObject* filter_ =
        qApp->findChild<QObject*>(QStringLiteral("WholeDateTyping"), Qt::FindDirectChildrenOnly);
};

std::unique_ptr<memdata::MemTable> daysTable() {
    auto table = std::make_unique<memdata::MemTable>(QStringLiteral("Days"));
    table->setFieldDefs({{"Day", db::FieldType::Date},
                         {"Time", db::FieldType::DateTime},
                         {"Stamp", db::FieldType::DateTime}});
    table->open();
    for (int row = 0; row < 2; ++row) {
        table->append();
        table->setValue("Day", Start.date());
        table->setValue("Time", QDateTime(Start.date(), Start.time(), Qt::UTC));
        table->setValue("Stamp", QDateTime(Start.date(), Start.time(), Qt::UTC));
        table->post();
    }
    table->first();
    return table;
}

// A window with a box to type in and what the steps reach besides it: another box to take the focus,
// a Cancel, a disabled button, an empty panel, a panel of the program's own class and an empty list;
// a command, in the File menu of the menu bar, with a shortcut and in the context menu of a board
// beside the box (of the grid's rows in a grid's window), which settles the row's edits as it shows.
// The program's has its own boxes, its grid and its navigator; the plain one Qt's boxes and a table
// view with Qt's own delegate.
class Place {
public:
    Place(Holder holder, Kind kind, bool program) : holder_(holder), kind_(kind), program_(program) {
        window.setObjectName(QStringLiteral("PlaceWindow"));
        auto* layout = new QVBoxLayout(&window);
        addCommand(*layout);
        if (holder == Holder::Cell)
            makeGrid(*layout);
        else
            makeBox(*layout);
        other = new QLineEdit(&window);
        disabled = new QPushButton(QStringLiteral("Next"), &window);
        disabled->setEnabled(false);
        empty = new QFrame(&window);
        empty->setFixedSize(80, 30);
        list = new QListView(&window);
        list->setModel(new QStandardItemModel(list));
        list->setContextMenuPolicy(Qt::NoContextMenu);
        list->setFixedHeight(60);
        panel = new pelmo::ui::GradientPanel(&window);
        panel->setFixedSize(80, 20);
        if (!cancel) {
            // A Cancel known by its role, whatever its caption's language.
            auto* button = new QPushButton(QStringLiteral("Annuler"), &window);
            if (program) pelmo::ui::markAsCancel(*button);
            layout->addWidget(button);
            cancel = button;
        }
        for (QWidget* widget : std::initializer_list<QWidget*>{other, disabled, empty, panel, board, list})
            layout->addWidget(widget);
        window.resize(600, 500);
        elsewhere.setObjectName(QStringLiteral("Elsewhere"));
        elsewhereBox = new QLineEdit(&elsewhere);
        elsewhere.setGeometry(700, 100, 200, 60);
    }
    ~Place() {
        if (table_ && table_->editing()) table_->cancel();
    }

    // Shows the window and selects the whole of the box, or of the cell's editor, and types `text`.
    void typeOver(const QString& text) {
        window.show();
        activate(window);
        if (holder_ == Holder::Cell) openCell();
        QDateTimeEdit* typedIn = box();
        ASSERT_NE(typedIn, nullptr);
        typedIn->setFocus();
        QTest::keyClick(typedIn, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typedIn, text);
    }

    // The box typed in: the lone or bound box, or the cell's editor while it is open.
    QDateTimeEdit* box() const {
        if (holder_ != Holder::Cell) return box_;
        return qobject_cast<QDateTimeEdit*>(view_->indexWidget(cell_));
    }

    // What the window holds: the box's value, the field's, the cell's (and its editor's while open).
    QString value() const {
        QString held = stored();
        if (holder_ == Holder::Cell)
            if (QDateTimeEdit* editor = box()) held += QStringLiteral(", in its editor ") + shown(kind_, editor->dateTime());
        return held;
    }
    // What the box's value goes to: the box's own, the field's, the cell's.
    QString stored() const {
        switch (holder_) {
        case Holder::Lone:
            return shown(kind_, box_->dateTime());
        case Holder::Bound:
            return program_ ? shown(kind_, table_->value("Day").toDateTime()) : shown(kind_, box_->dateTime());
        case Holder::Cell: {
            const QVariant cell = program_ ? table_->value(QLatin1String(column[int(kind_)])) : cell_.data(Qt::EditRole);
            return cell.typeId() == QMetaType::QTime ? shown(kind_, QDateTime(QDate(2000, 1, 1), cell.toTime()))
                                                     : shown(kind_, cell.toDateTime());
        }
        }
        return {};
    }
    db::DataSet* table() const { return table_.get(); }

    static void activate(QWidget& window) {
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window, 1000);
        // A window hidden while in use stays the window system's active one, but not the application's:
        // shown again, it is not activated again by the window system.
        if (!window.isActiveWindow()) QApplication::setActiveWindow(&window);
        EXPECT_TRUE(window.isActiveWindow());
    }

    QWidget window;
    QWidget elsewhere; // another window of the program
    QLineEdit* elsewhereBox = nullptr;
    QLineEdit* other = nullptr;
    QAbstractButton* cancel = nullptr;
    QPushButton* disabled = nullptr;
    QFrame* empty = nullptr;
    pelmo::ui::GradientPanel* panel = nullptr;
    QFrame* board = nullptr; // its right-click shows the context menu
    QListView* list = nullptr;
    QMenuBar* bar = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* contextMenu = nullptr;
    QAction* command = nullptr; // in both menus, with Ctrl+R
    int commandsRun = 0;
    QStringList seen; // what the window held as each command ran
    QAbstractItemView* view_ = nullptr;
    QModelIndex cell_, beside_;

private:
    void addCommand(QVBoxLayout& layout) {
        board = new QFrame(&window);
        board->setFixedSize(80, 30);
        bar = new QMenuBar(&window);
        layout.setMenuBar(bar);
        fileMenu = bar->addMenu(QStringLiteral("&File"));
        command = new QAction(QStringLiteral("&Record"), &window);
        command->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
        window.addAction(command);
        fileMenu->addAction(command);
        contextMenu = new QMenu(&window);
        contextMenu->addAction(QStringLiteral("&Nothing"));
        contextMenu->addAction(command);
        // As a window's command: the row's edits are settled first, and what it sees noted.
        QObject::connect(command, &QAction::triggered, &window, pelmo::ui::guarded(&window, [this] {
                             ++commandsRun;
                             if (table_) table_->collectEdits();
                             seen << stored();
                         }));
        QObject::connect(contextMenu, &QMenu::aboutToShow, &window, pelmo::ui::guarded(&window, [this] {
                             if (table_) table_->collectEdits();
                         }));
        board->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(board, &QWidget::customContextMenuRequested, contextMenu,
                         [this](const QPoint& at) { contextMenu->popup(board->mapToGlobal(at)); });
    }

    void makeBox(QVBoxLayout& layout) {
        switch (kind_) {
        case Kind::Date: box_ = new QDateEdit(&window); break;
        case Kind::Time: box_ = new QTimeEdit(&window); break;
        case Kind::DateTime: box_ = new QDateTimeEdit(&window); break;
        }
        box_->setDisplayFormat(formatOf(kind_));
        box_->setDateTime(Start);
        layout.addWidget(box_);
        if (holder_ == Holder::Bound && program_) {
            table_ = daysTable();
            source_ = std::make_unique<db::DataSource>(table_.get());
            FieldLink::bind(static_cast<QDateEdit*>(box_), source_.get(), QStringLiteral("Day"));
            auto* navigator = new Navigator(&window);
            navigator->setDataSource(source_.get());
            layout.addWidget(navigator);
            cancel = navigator->button(Navigator::Cancel);
        } else if (holder_ == Holder::Bound) {
            auto* navigator = new QWidget(&window); // as the navigator's: a button showing "x"
            auto* buttons = new QHBoxLayout(navigator);
            auto* x = new QToolButton(navigator);
            x->setText(QStringLiteral("x"));
            buttons->addWidget(x);
            layout.addWidget(navigator);
            cancel = x;
        }
    }

    void makeGrid(QVBoxLayout& layout) {
        if (program_) {
            table_ = daysTable();
            source_ = std::make_unique<db::DataSource>(table_.get());
            auto* grid = new GridView(ViewKind::Table, &window);
            grid->setDataSource(source_.get());
            grid->column(QStringLiteral("Time")).editor.kind = EditorKind::Time;
            grid->columnChanged(QStringLiteral("Time"));
            grid->setNavigatorVisible(true);
            layout.addWidget(grid, 1);
            QObject::connect(grid, &GridView::contextMenuRequested, contextMenu,
                             [this](const QPoint& at) { contextMenu->popup(at); });
            view_ = grid->treeView();
            cell_ = grid->rows()->indexOfRow(0, grid->columnIndex(QLatin1String(column[int(kind_)])));
            beside_ = grid->rows()->indexOfRow(0, grid->columnIndex(QLatin1String(column[(int(kind_) + 1) % 3])));
            return;
        }
        auto* model = new QStandardItemModel(2, 3, &window);
        for (int row = 0; row < 2; ++row) {
            model->setData(model->index(row, 0), Start.date(), Qt::EditRole);
            model->setData(model->index(row, 1), Start.time(), Qt::EditRole);
            model->setData(model->index(row, 2), Start, Qt::EditRole);
        }
        auto* table = new QTableView(&window);
        table->setModel(model);
        layout.addWidget(table, 1);
        view_ = table;
        cell_ = model->index(0, int(kind_));
        beside_ = model->index(0, (int(kind_) + 1) % 3);
    }

    void openCell() {
        view_->setFocus();
        view_->setCurrentIndex(cell_);
        view_->edit(cell_);
        QCoreApplication::processEvents();
        // Qt's own editor shows the locale's form: the same form as the program's is set on it.
        if (!program_)
            if (QDateTimeEdit* editor = box()) editor->setDisplayFormat(formatOf(kind_));
    }

    Holder holder_;
    Kind kind_;
    bool program_;
    QDateTimeEdit* box_ = nullptr;
    std::unique_ptr<memdata::MemTable> table_;
    std::unique_ptr<db::DataSource> source_;
};

// What a step does.
enum class Op {
    Focus,         // the focus moves to another box, for the step's reason
    PopUp,         // a menu pops up over the window
    PopDown,       // and goes
    HideBox,       // the box (the cell's editor) is hidden
    ShowBox,       // and shown
    HideWindow,    // the window is hidden
    ShowWindow,    // and shown and in use again
    Minimise,      // the window is minimised
    Restore,       // and restored and in use again
    Deactivate,    // another program is in use
    Activate,      // the window is in use again
    OtherWindow,   // a click into another window of the program
    MoveCell,      // the grid moves on to the cell beside: its editor is committed and closed
    Cancel,        // the window's Cancel (the navigator's) is clicked
    PressDisabled, // a click on a disabled button
    PressEmpty,    // a click on an empty panel
    RightClick,    // a right-click on an empty list, which opens nothing
    BackToBox,     // a click back into the box
    PressPanel,    // a click on a panel of the program's own class
    MenuOnEmpty,   // a right-click that shows the context menu: on the board, below a grid's rows
    MenuOnRow,     // a right-click on the cell beside, in the row edited, which shows the grid's menu
};

struct Step {
    Op op;
    Qt::FocusReason reason = Qt::OtherFocusReason;
};

std::string nameOf(const Step& step) {
    static const char* const names[] = {
        "focus",           "pop-up",    "pop-up gone",    "box hidden",  "box shown",   "window hidden",
        "window shown",    "minimised", "restored",       "deactivated", "activated",   "another window",
        "cell moved",      "Cancel",    "disabled",       "empty",       "right-click", "back",
        "program's panel", "menu",      "menu on the row"};
    std::string name = names[int(step.op)];
    if (step.op == Op::Focus) name += " " + std::to_string(int(step.reason));
    return name;
}

// A press as the window system gives it: to the window first.
void pressThroughTheWindow(QWidget& widget, Qt::MouseButton button, std::optional<QPoint> within = {}) {
    QWidget& window = *widget.window();
    const QPoint at = widget.mapTo(&window, within.value_or(widget.rect().center()));
    QTest::mouseClick(window.windowHandle(), button, {}, at);
}

// A right-click that shows the window's context menu: on the board, or below a grid's rows.
void showContextMenu(Place& place) {
    if (!place.view_) return pressThroughTheWindow(*place.board, Qt::RightButton);
    QWidget& rows = *place.view_->viewport();
    pressThroughTheWindow(rows, Qt::RightButton, QPoint(rows.width() / 2, rows.height() - 4));
}

void take(Place& place, const Step& step, QMenu& menu) {
    switch (step.op) {
    case Op::Focus:
        place.other->setFocus(step.reason);
        break;
    case Op::PopUp:
        menu.popup(place.window.mapToGlobal(QPoint(20, 20)));
        break;
    case Op::PopDown:
        menu.close();
        place.contextMenu->close();
        break;
    case Op::HideBox:
        if (QDateTimeEdit* box = place.box()) box->hide();
        break;
    case Op::ShowBox:
        if (QDateTimeEdit* box = place.box()) box->show();
        break;
    case Op::HideWindow:
        place.window.hide();
        break;
    case Op::ShowWindow:
        place.window.show();
        Place::activate(place.window);
        break;
    case Op::Minimise:
        place.window.showMinimized();
        break;
    case Op::Restore:
        place.window.showNormal();
        Place::activate(place.window);
        break;
    case Op::Deactivate:
        QApplication::setActiveWindow(nullptr);
        break;
    case Op::Activate:
        Place::activate(place.window);
        break;
    case Op::OtherWindow:
        place.elsewhere.show();
        place.elsewhere.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&place.elsewhere, 1000));
        pressThroughTheWindow(*place.elsewhereBox, Qt::LeftButton);
        break;
    case Op::MoveCell:
        place.view_->setCurrentIndex(place.beside_);
        break;
    case Op::Cancel:
        pressThroughTheWindow(*place.cancel, Qt::LeftButton);
        break;
    case Op::PressDisabled:
        pressThroughTheWindow(*place.disabled, Qt::LeftButton);
        break;
    case Op::PressEmpty:
        pressThroughTheWindow(*place.empty, Qt::LeftButton);
        break;
    case Op::RightClick:
        pressThroughTheWindow(*place.list->viewport(), Qt::RightButton);
        break;
    case Op::BackToBox:
        if (QDateTimeEdit* box = place.box()) box->setFocus(Qt::MouseFocusReason);
        break;
    case Op::PressPanel:
        pressThroughTheWindow(*place.panel, Qt::LeftButton);
        break;
    case Op::MenuOnEmpty:
        showContextMenu(place);
        break;
    case Op::MenuOnRow:
        pressThroughTheWindow(*place.view_->viewport(), Qt::RightButton,
                              place.view_->visualRect(place.beside_).center());
        break;
    }
    QCoreApplication::processEvents();
}

// What the window holds after each step of `steps`, from `text` typed over the box.
QStringList run(Holder holder, Kind kind, bool program, const QString& text, const std::vector<Step>& steps,
                const std::function<void(Place&, size_t)>& check = {}) {
    Place place(holder, kind, program);
    QMenu menu(&place.window);
    menu.addAction(QStringLiteral("Nothing"));
    place.typeOver(text);
    QStringList values;
    for (size_t i = 0; i < steps.size(); ++i) {
        take(place, steps[i], menu);
        values << place.value();
        if (check) check(place, i);
    }
    menu.close();
    return values;
}

const char* nameOf(Holder holder, Kind kind) {
    static const char* const names[3][3] = {{"lone date box", "lone time box", "lone date-and-time box"},
                                            {"bound date box", "", ""},
                                            {"date cell", "time cell", "date-and-time cell"}};
    return names[int(holder)][int(kind)];
}

const std::vector<std::pair<Holder, Kind>> places = {
    {Holder::Lone, Kind::Date}, {Holder::Lone, Kind::Time}, {Holder::Lone, Kind::DateTime},
    {Holder::Bound, Kind::Date}, {Holder::Cell, Kind::Date}, {Holder::Cell, Kind::Time},
    {Holder::Cell, Kind::DateTime}};

} // namespace

// Whatever ends the typing other than its own keys, the program's box holds afterwards what the plain
// box holds, which is what it shows: the text typed is read, never given up.
TEST(TypingLeft, EveryWayTheTypingEndsKeepsWhatThePlainBoxKeeps) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    std::vector<std::vector<Step>> sequences;
    for (const Qt::FocusReason reason :
         {Qt::MouseFocusReason, Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ActiveWindowFocusReason,
          Qt::PopupFocusReason, Qt::ShortcutFocusReason, Qt::MenuBarFocusReason, Qt::OtherFocusReason})
        sequences.push_back({{Op::Focus, reason}});
    for (const auto& [away, back] : {std::pair{Op::PopUp, Op::PopDown}, std::pair{Op::HideBox, Op::ShowBox},
                                     std::pair{Op::HideWindow, Op::ShowWindow}, std::pair{Op::Minimise, Op::Restore},
                                     std::pair{Op::Deactivate, Op::Activate},
                                     std::pair{Op::OtherWindow, Op::Activate}})
        sequences.push_back({{away}, {back}});
    sequences.push_back({{Op::RightClick}});
    sequences.push_back({{Op::MoveCell}});
    int compared = 0;
    for (const auto& [holder, kind] : places)
        for (const std::vector<Step>& steps : sequences) {
            if (steps[0].op == Op::MoveCell && holder != Holder::Cell) continue;
            // A grid's editor is hidden only as the grid closes it, which moving on to another cell does.
            if (steps[0].op == Op::HideBox && holder == Holder::Cell) continue;
            std::string name = nameOf(holder, kind);
            for (const Step& step : steps)
                name += ", " + nameOf(step);
            SCOPED_TRACE(name);
            dialogs.clearLog();
            const QString text = typedText(kind);
            const QStringList program = run(holder, kind, true, text, steps);
            const QStringList plain = [&] {
                WithoutWholeTyping aside;
                return run(holder, kind, false, text, steps);
            }();
            EXPECT_EQ(program, plain);
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            ++compared;
        }
    EXPECT_EQ(compared, 7 * 15 + 3 - 3);
}

namespace {

// Where the program's box does not hold what the plain box shows, as it must not.
enum class Outcome {
    Typing,  // the text is still typed in the box, unread, and nothing is said
    Old,     // the text is given up: the box shows its value, which is the old one, and nothing is said
    Refused, // the user is told the text cannot be read, and the old value holds
    Read,    // the text is read: the value is the one typed
};

} // namespace

// Only Escape and a Cancel give typed text up; a press that does nothing neither reads nor refuses;
// a text that cannot be read where no question can be asked stays in the box until the user is back.
TEST(TypingLeft, OnlyCancelGivesTheTextUpAndOneNotReadWaitsForTheUser) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const struct {
        Holder holder;
        Kind kind;
        bool readable;
        std::vector<std::pair<Step, Outcome>> steps;
    } rows[] = {
        {Holder::Lone, Kind::Date, true, {{{Op::Cancel}, Outcome::Old}}},
        {Holder::Bound, Kind::Date, true, {{{Op::Cancel}, Outcome::Old}}},
        {Holder::Lone, Kind::Time, true,
         {{{Op::PressDisabled}, Outcome::Typing}, {{Op::PressEmpty}, Outcome::Typing},
          {{Op::Focus, Qt::TabFocusReason}, Outcome::Read}}},
        {Holder::Bound, Kind::Date, true, {{{Op::PressDisabled}, Outcome::Typing}, {{Op::RightClick}, Outcome::Read}}},
        {Holder::Cell, Kind::Time, true, {{{Op::PressEmpty}, Outcome::Typing}, {{Op::MoveCell}, Outcome::Read}}},
        {Holder::Lone, Kind::Date, false, {{{Op::Deactivate}, Outcome::Typing}, {{Op::Activate}, Outcome::Refused}}},
        {Holder::Cell, Kind::Time, false, {{{Op::Deactivate}, Outcome::Typing}, {{Op::Activate}, Outcome::Refused}}},
        {Holder::Bound, Kind::Date, false, {{{Op::Minimise}, Outcome::Typing}, {{Op::Restore}, Outcome::Refused}}},
        {Holder::Cell, Kind::Date, false, {{{Op::OtherWindow}, Outcome::Typing}, {{Op::Activate}, Outcome::Refused}}},
        {Holder::Lone, Kind::DateTime, false, {{{Op::PopUp}, Outcome::Typing}, {{Op::PopDown}, Outcome::Refused}}},
        {Holder::Lone, Kind::DateTime, false, {{{Op::HideBox}, Outcome::Typing}, {{Op::ShowBox}, Outcome::Refused}}},
        {Holder::Bound, Kind::Date, false,
         {{{Op::PressDisabled}, Outcome::Typing}, {{Op::RightClick}, Outcome::Typing}, {{Op::BackToBox}, Outcome::Refused}}},
        {Holder::Lone, Kind::Time, false, {{{Op::Cancel}, Outcome::Old}}},
        {Holder::Bound, Kind::Date, false, {{{Op::Cancel}, Outcome::Old}}},
        {Holder::Cell, Kind::DateTime, false, {{{Op::Deactivate}, Outcome::Typing}, {{Op::Focus, Qt::TabFocusReason}, Outcome::Typing},
                                               {{Op::Activate}, Outcome::Refused}}},
        // A press on a panel of the program's own, whatever its class, and the showing of a menu, also
        // one whose showing settles the row's edits, neither read nor refuse; back in the box, the text
        // is refused. A right-click into a grid's rows takes the focus there, quietly, as into a list,
        // and leaves the cell edited where it is.
        {Holder::Lone, Kind::Time, false, {{{Op::PressPanel}, Outcome::Typing}, {{Op::Focus, Qt::TabFocusReason}, Outcome::Refused}}},
        {Holder::Bound, Kind::Date, false,
         {{{Op::PressPanel}, Outcome::Typing}, {{Op::MenuOnEmpty}, Outcome::Typing}, {{Op::PopDown}, Outcome::Refused}}},
        {Holder::Cell, Kind::Time, false,
         {{{Op::PressPanel}, Outcome::Typing}, {{Op::MenuOnEmpty}, Outcome::Typing}, {{Op::PopDown}, Outcome::Typing},
          {{Op::BackToBox}, Outcome::Refused}}},
        {Holder::Cell, Kind::Date, false,
         {{{Op::MenuOnRow}, Outcome::Typing}, {{Op::PopDown}, Outcome::Typing}, {{Op::BackToBox}, Outcome::Refused}}},
        {Holder::Cell, Kind::Time, true, {{{Op::PressPanel}, Outcome::Typing}, {{Op::MenuOnEmpty}, Outcome::Read}}},
    };
    for (const auto& row : rows) {
        const QString text = row.readable ? typedText(row.kind) : unreadableText(row.kind);
        std::string name = std::string(nameOf(row.holder, row.kind)) + " \"" + text.toStdString() + "\"";
        std::vector<Step> steps;
        for (const auto& [step, outcome] : row.steps) {
            steps.push_back(step);
            name += ", " + nameOf(step);
        }
        SCOPED_TRACE(name);
        dialogs.clearLog();
        const QString old = shown(row.kind, Start);
        const QString typed = shown(row.kind, typedValue(row.kind));
        run(row.holder, row.kind, true, text, steps, [&](Place& place, size_t i) {
            SCOPED_TRACE(nameOf(steps[i]));
            const QStringList said = dialogs.takeTexts();
            QDateTimeEdit* box = place.box();
            switch (row.steps[i].second) {
            case Outcome::Typing:
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->text(), text);
                EXPECT_EQ(place.stored(), old);
                break;
            case Outcome::Old:
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                EXPECT_EQ(place.stored(), old);
                if (box) {
                    EXPECT_EQ(box->text(), box->dateTime().toString(box->displayFormat()));
                    EXPECT_EQ(shown(row.kind, box->dateTime()), old);
                }
                if (place.table()) {
                    EXPECT_FALSE(place.table()->editing()) << "the row's edit is cancelled";
                }
                break;
            case Outcome::Refused:
                ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
                EXPECT_TRUE(said[0].startsWith(u'"' + text + u'"')) << said[0].toStdString();
                EXPECT_EQ(place.stored(), old);
                if (box) {
                    EXPECT_EQ(shown(row.kind, box->dateTime()), old);
                    EXPECT_EQ(box->text(), box->dateTime().toString(box->displayFormat()));
                }
                break;
            case Outcome::Read:
                EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
                EXPECT_EQ(place.stored(), typed);
                break;
            }
        });
    }
}

namespace {

// How a command is reached.
enum class Way { Shortcut, ContextMenuByMouse, ContextMenuByKey, MenuBarByMouse };

const char* nameOf(Way way) {
    static const char* const names[] = {"its shortcut", "the context menu by mouse",
                                        "the context menu by its letter", "the menu bar by mouse"};
    return names[int(way)];
}

// What the window shows and holds once a command was reached one way.
struct Reached {
    int ran = 0;
    QStringList seen, said; // what the command saw, what the user was told
    QString text, stored;   // the box's text, what the box's value went to

    bool operator==(const Reached&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reached& reached) {
    return out << "ran " << reached.ran << ", saw " << reached.seen.join(u'|').toStdString() << ", said "
               << reached.said.join(u'|').toStdString() << ", box \"" << reached.text.toStdString() << "\", "
               << reached.stored.toStdString();
}

void clickItem(QMenu& menu, QAction& item) {
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&item).center());
}

// `text` typed over the box, then the command reached `way`. While a menu is open, before its command
// is chosen, nothing has been said and the text is still typed.
Reached reach(pelmo::ui::ScriptedDialogs& dialogs, Holder holder, Kind kind, const QString& text, Way way) {
    Place place(holder, kind, true);
    place.typeOver(text);
    dialogs.clearLog();
    QMenu* open = nullptr;
    if (way == Way::Shortcut) {
        QTest::keyClick(place.box(), Qt::Key_R, Qt::ControlModifier);
    } else {
        if (way == Way::MenuBarByMouse) {
            QTest::mouseClick(place.bar, Qt::LeftButton, {},
                              place.bar->actionGeometry(place.fileMenu->menuAction()).center());
            open = place.fileMenu;
        } else {
            showContextMenu(place);
            open = place.contextMenu;
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(open->isVisible()) << "the menu shows";
        EXPECT_EQ(dialogs.texts(), QStringList()) << "as the menu shows";
        if (QDateTimeEdit* box = place.box(); box && text == unreadableText(kind))
            EXPECT_EQ(box->text(), text) << "as the menu shows";
        if (way == Way::ContextMenuByKey)
            QTest::keyClick(open, Qt::Key_R);
        else
            clickItem(*open, *place.command);
    }
    QCoreApplication::processEvents();
    if (open) EXPECT_FALSE(open->isVisible());
    Reached reached;
    reached.ran = place.commandsRun;
    reached.seen = place.seen;
    reached.said = dialogs.takeTexts();
    if (QDateTimeEdit* box = place.box()) reached.text = box->text();
    reached.stored = place.stored();
    return reached;
}

} // namespace

// A command chosen from a menu, a context menu or the menu bar's, by mouse or by its letter, reads
// the typed text first, as its shortcut does: a text that reads is the value the command sees, and
// one that cannot be read is refused before the command runs, which then does not. The menu's showing
// reads nothing and says nothing.
TEST(TypingLeft, ACommandChosenFromAMenuReadsTheTextFirstAsItsShortcutDoes) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    for (const auto& [holder, kind] : places)
        for (const bool readable : {true, false}) {
            const QString text = readable ? typedText(kind) : unreadableText(kind);
            const std::string name = std::string(nameOf(holder, kind)) + " \"" + text.toStdString() + "\"";
            const Reached byShortcut = [&] {
                SCOPED_TRACE(name + ", " + nameOf(Way::Shortcut));
                return reach(dialogs, holder, kind, text, Way::Shortcut);
            }();
            const QString old = shown(kind, Start);
            if (readable) {
                EXPECT_EQ(byShortcut.ran, 1) << name;
                EXPECT_EQ(byShortcut.seen, QStringList{shown(kind, typedValue(kind))}) << name;
                EXPECT_EQ(byShortcut.said, QStringList()) << name;
            } else {
                EXPECT_EQ(byShortcut.ran, 0) << name;
                ASSERT_EQ(byShortcut.said.size(), 1) << name;
                EXPECT_TRUE(byShortcut.said[0].startsWith(u'"' + text + u'"')) << name;
                EXPECT_EQ(byShortcut.stored, old) << name;
            }
            for (const Way way : {Way::ContextMenuByMouse, Way::ContextMenuByKey, Way::MenuBarByMouse}) {
                SCOPED_TRACE(name + ", " + nameOf(way));
                EXPECT_EQ(reach(dialogs, holder, kind, text, way), byShortcut);
            }
        }
}
