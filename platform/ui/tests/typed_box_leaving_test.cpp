#include "platform/ui/typed_date_time.h"

#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QDate Birth(1990, 6, 15);
const QTime Lunch(12, 15);

// A window as the program's windows are (not a dialog: its close is its Exit, not a Cancel), with a
// date box, a time box and each way a command is reached by the mouse. Every command, and the close,
// notes the boxes' values as the command sees them.
class CommandWindow : public QWidget {
public:
    CommandWindow() {
        auto* layout = new QVBoxLayout(this);
        menuBar = new QMenuBar(this);
        layout->setMenuBar(menuBar);
        fileMenu = menuBar->addMenu(QStringLiteral("&File"));
        menuItem = fileMenu->addAction(QStringLiteral("&Record"));
        exitItem = menuBar->addAction(QStringLiteral("E&xit"));
        date = new QDateEdit(this);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setDate(Birth);
        time = new QTimeEdit(this);
        time->setDisplayFormat(QStringLiteral("hh:mm AP"));
        time->setTime(Lunch);
        tool = new QToolButton(this); // takes no focus from the box when clicked
        tool->setText(QStringLiteral("Apply"));
        button = new QPushButton(QStringLiteral("&Save"), this);
        other = new QLineEdit(this);
        for (QWidget* widget : std::initializer_list<QWidget*>{date, time, tool, button, other})
            layout->addWidget(widget);
        for (QAction* action : {menuItem, exitItem})
            connect(action, &QAction::triggered, this, [this] { note(); });
        connect(tool, &QToolButton::clicked, this, [this] { note(); });
        connect(button, &QPushButton::clicked, this, [this] { note(); });
    }

    QDateTimeEdit* box = nullptr; // the box typed in
    QList<QDateTime> seen;        // the date and the time as each command saw them
    QMenuBar* menuBar;
    QMenu* fileMenu;
    QAction* menuItem;
    QAction* exitItem;
    QDateEdit* date;
    QTimeEdit* time;
    QToolButton* tool;
    QPushButton* button;
    QLineEdit* other;

protected:
    void closeEvent(QCloseEvent* event) override {
        note();
        QWidget::closeEvent(event);
    }

private:
    void note() { seen << QDateTime(date->date(), time->time()); }
};

enum class Path { Tool, ToolThroughTheWindow, FocusingButton, MenuItem, MenuBarCommand, TitleBarClose };

const char* nameOf(Path path) {
    switch (path) {
    case Path::Tool: return "a tool button clicked";
    case Path::ToolThroughTheWindow: return "a tool button clicked through its window";
    case Path::FocusingButton: return "a push button clicked";
    case Path::MenuItem: return "a menu item chosen by mouse";
    case Path::MenuBarCommand: return "a menu bar command clicked";
    case Path::TitleBarClose: return "the title bar's close";
    }
    return "";
}

void clickIn(QWidget& widget, const QPoint& at) {
    QTest::mouseClick(&widget, Qt::LeftButton, {}, at);
}

void take(CommandWindow& window, Path path) {
    switch (path) {
    case Path::Tool:
        clickIn(*window.tool, window.tool->rect().center());
        break;
    case Path::ToolThroughTheWindow:
        // As the window system delivers a press: to the window, before any widget has it.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          window.tool->mapTo(&window, window.tool->rect().center()));
        break;
    case Path::FocusingButton:
        clickIn(*window.button, window.button->rect().center());
        break;
    case Path::MenuItem:
        clickIn(*window.menuBar, window.menuBar->actionGeometry(window.fileMenu->menuAction()).center());
        if (window.fileMenu->isVisible())
            clickIn(*window.fileMenu, window.fileMenu->actionGeometry(window.menuItem).center());
        break;
    case Path::MenuBarCommand:
        clickIn(*window.menuBar, window.menuBar->actionGeometry(window.exitItem).center());
        break;
    case Path::TitleBarClose:
        window.windowHandle()->close();
        break;
    }
}

// The box's text after a click at its end and `typed` there.
QString typedAtTheEnd(QDateTimeEdit& box, const QString& typed) {
    auto* edit = box.findChild<QLineEdit*>();
    clickIn(*edit, QPoint(edit->width() - 3, edit->height() / 2));
    QTest::keyClicks(&box, typed);
    return box.text();
}

} // namespace

// Every way a command is reached by the mouse reads a text typed over a whole date or time box first,
// as leaving the box by the keyboard does: the command sees the typed value, or the text is refused
// with a word and the command (or the close) does not happen. Afterwards the box edits as a plain box.
TEST(TypedBoxLeftByTheMouse, EveryCommandSeesTheTypedValueOrTheTextIsRefused) {
    auto& dialogs = pelmo::ui::ScriptedDialogs::install();
    const struct {
        const char* box;
        const char* typed;
        QDateTime taken; // invalid: refused
    } typings[] = {
        {"date", "2001-02-03", QDateTime(QDate(2001, 2, 3), Lunch)},
        {"time", "9:45 am", QDateTime(Birth, QTime(9, 45))},
        {"date", "2001-02-30", QDateTime()},
        {"time", "25:99", QDateTime()},
    };
    for (const Path path : {Path::Tool, Path::ToolThroughTheWindow, Path::FocusingButton, Path::MenuItem,
                            Path::MenuBarCommand, Path::TitleBarClose})
        for (const auto& typing : typings) {
            SCOPED_TRACE(std::string(typing.box) + " " + typing.typed + ", " + nameOf(path));
            dialogs.clearLog();
            CommandWindow window;
            window.box = QString::fromLatin1(typing.box) == "date" ? static_cast<QDateTimeEdit*>(window.date)
                                                                   : window.time;
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QDateTimeEdit& box = *window.box;
            const QDateTime before = box.dateTime();
            box.setFocus();
            QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&box, QString::fromLatin1(typing.typed));
            take(window, path);
            QApplication::processEvents();

            if (!typing.taken.isValid()) {
                EXPECT_TRUE(window.seen.isEmpty()) << "the command ran";
                ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
                EXPECT_TRUE(dialogs.texts()[0].contains(QString::fromLatin1(typing.typed)));
                EXPECT_TRUE(window.isVisible());
                EXPECT_EQ(box.dateTime(), before);
                EXPECT_EQ(box.text(), box.dateTime().toString(box.displayFormat()));
                continue;
            }
            EXPECT_EQ(window.seen, QList<QDateTime>{typing.taken});
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(window.isVisible(), path != Path::TitleBarClose);
            if (!window.isVisible()) continue;
            // The box edits as a plain box again: a digit typed at its end goes into the last section.
            const QString program = typedAtTheEnd(box, QStringLiteral("7"));
            CommandWindow plain;
            plain.show();
            QDateTimeEdit& plainBox =
                window.box == window.date ? static_cast<QDateTimeEdit&>(*plain.date) : *plain.time;
            plainBox.setDateTime(box.dateTime());
            const QString plainText = [&] {
                QObject* filter = qApp->findChild<QObject*>(QStringLiteral("WholeDateTyping"),
                                                            Qt::FindDirectChildrenOnly);
                qApp->removeEventFilter(filter);
                const QString text = typedAtTheEnd(plainBox, QStringLiteral("7"));
                qApp->installEventFilter(filter);
                return text;
            }();
            EXPECT_EQ(program, plainText);
        }
}
