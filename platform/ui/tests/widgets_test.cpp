/*
 * Checks the window helpers on real Qt widgets by building small windows and asserting what each
 * helper reports or changes. The helpers cover mnemonic clashes among captions that can show at
 * once, a tool window's keys taking precedence over its owner's, and a dialog run above another
 * window with its parent restored. They also cover an empty number box sized like a full one, a
 * window kept as wide as its title, and a wrapped label kept as wide as its lines within three
 * quarters of the screen. Every widget is owned by the stack or by a Qt parent inside its test.
 */
#include "platform/ui/mnemonics.h"
#include "platform/ui/nullable_spin_box.h"
#include "platform/ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pelmo::ui;

namespace {

// The object name is the caption without its ampersand ("&Find" gives "Find"), the name the clash
// report prints in brackets; the parent must already have a layout.
QPushButton* button(QWidget* parent, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(caption).remove(u'&'));
    parent->layout()->addWidget(b);
    return b;
}

} // namespace

TEST(Mnemonics, ClashesAreLettersTwoCaptionsCanShareAtOnce) {
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    file->menuAction()->setObjectName(QStringLiteral("File1Item"));
    file->addAction(QStringLiteral("&Open"))->setObjectName(QStringLiteral("Open1"));
    file->addAction(QStringLiteral("&Options"))->setObjectName(QStringLiteral("Options1"));
    file->addAction(QStringLiteral("Sa&ve"))->setObjectName(QStringLiteral("Save1"));
    auto* client = new QWidget(&window);
    client->setLayout(new QVBoxLayout);
    window.setCentralWidget(client);
    button(client, "&Find");
    button(client, "&Add");
    auto* tabs = new QTabWidget(client);
    tabs->setObjectName(QStringLiteral("Pages"));
    client->layout()->addWidget(tabs);
    for (const char* caption : {"&General", "F&onts"}) {
        auto* page = new QWidget;
        page->setLayout(new QVBoxLayout);
        tabs->addTab(page, QString::fromUtf8(caption));
        button(page, "&Reset"); // one per page: they never show together
    }
    // This Sa&ve shares V with the menu's Sa&ve, yet no clash is expected for it, since menu items
    // and window captions are compared apart.
    auto* hidden = button(client, "Sa&ve");
    hidden->hide(); // shows in some state: it counts
    auto* label = new QLabel(QStringLiteral("&Name:"), client);
    label->setObjectName(QStringLiteral("NameLabel"));
    label->setBuddy(new QLineEdit(client));
    auto* dialog = new QDialog(&window); // another window's captions are its own
    dialog->setLayout(new QVBoxLayout);
    button(dialog, "&Find");

    // Two clashes are expected: Alt+F is shared by the menu bar's File and the client's Find, and
    // Alt+O by Open and Options inside the File menu, which is reported under the menu's object
    // name.
    EXPECT_EQ(mnemonicClashes(&window),
              (QStringList{"Alt+F: \"&File\" (File1Item), \"&Find\" (Find)",
                           "menu File1, Alt+O: \"&Open\" (Open1), \"&Options\" (Options1)"}));

    // Fi&le frees Alt+F for Find and O&ptions frees Alt+O for Open, so nothing should be left; the
    // streamed text prints any clash that is.
    file->setTitle(QStringLiteral("Fi&le"));
    file->actions().at(1)->setText(QStringLiteral("O&ptions"));
    EXPECT_TRUE(mnemonicClashes(&window).isEmpty()) << mnemonicClashes(&window).join('\n').toStdString();
}

// A tool window's keys that its owner has too do the tool window's own, press after press (Qt would
// take turns between the two); a key only the owner has still reaches the owner.
TEST(Mnemonics, AnActiveToolWindowsOwnKeysComeBeforeItsOwners) {
    QStringList ran;
    // record makes a slot that appends its label; the label is a string literal, so the captured
    // pointer stays valid.
    const auto record = [&ran](const char* what) { return [&ran, what] { ran << QString::fromLatin1(what); }; };
    QMainWindow owner;
    for (const auto& [caption, what] : {std::pair{"E&xit", "owner Exit"}, {"&Go", "owner Go"},
                                        {"&Notes", "owner Notes"}, {"&Help", "owner Help"}})
        QObject::connect(owner.menuBar()->addAction(QString::fromLatin1(caption)), &QAction::triggered, record(what));
    QObject::connect(owner.addAction(QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S"))),
                     &QAction::triggered, record("owner Save"));
    owner.setCentralWidget(new QLineEdit);

    // keepOwnShortcutsFirst is called before the tool has any menu, button or action, so the test
    // expects it to cover keys added later.
    QMainWindow tool(&owner, Qt::Tool);
    keepOwnShortcutsFirst(&tool);
    QObject::connect(tool.menuBar()->addAction(QStringLiteral("E&xit")), &QAction::triggered, record("tool Exit"));
    QObject::connect(tool.addAction(QStringLiteral("Save"), QKeySequence(QStringLiteral("Ctrl+S"))),
                     &QAction::triggered, record("tool Save"));
    auto* client = new QWidget;
    client->setLayout(new QVBoxLayout);
    tool.setCentralWidget(client);
    auto* find = new QLineEdit(client);
    client->layout()->addWidget(find);
    QObject::connect(button(client, "&Go"), &QPushButton::clicked, record("tool Go"));
    auto* tabs = new QTabWidget(client);
    client->layout()->addWidget(tabs);
    tabs->addTab(new QWidget, QStringLiteral("&Main"));
    tabs->addTab(new QWidget, QStringLiteral("&Notes"));
    // The Notes page has no action of its own: reaching page 1 through Alt+N is recorded as the
    // tool's Notes.
    QObject::connect(tabs, &QTabWidget::currentChanged, [&ran](int page) {
        if (page == 1) ran << QStringLiteral("tool Notes");
    });

    owner.show();
    tool.show();
    // The tool must be the active window, or the key clicks would not be judged from its side.
    QApplication::setActiveWindow(&tool);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifier modifier;
        const char* ran;
    } cases[] = {{Qt::Key_X, Qt::AltModifier, "tool Exit"},   {Qt::Key_G, Qt::AltModifier, "tool Go"},
                 {Qt::Key_N, Qt::AltModifier, "tool Notes"},  {Qt::Key_S, Qt::ControlModifier, "tool Save"},
                 {Qt::Key_H, Qt::AltModifier, "owner Help"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ran);
        ran.clear();
        // Three presses per case, since Qt cycles between ambiguous shortcuts and a second press
        // could reach the other window.
        for (int press = 0; press < 3; ++press) {
            // Back to page 0 each time, so Alt+N changes the page again and currentChanged fires
            // on every press.
            tabs->setCurrentIndex(0);
            find->setFocus();
            QTest::keyClick(find, c.key, c.modifier);
            // A button's click comes as its press is shown.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() > press; }, 1000)) << press;
        }
        // For X the list must read "tool Exit,tool Exit,tool Exit".
        EXPECT_EQ(ran.join(u',').toStdString(), QStringList(3, QString::fromLatin1(c.ran)).join(u',').toStdString());
        // No key may fall through as text into the focused line edit.
        EXPECT_TRUE(find->text().isEmpty()) << find->text().toStdString();
    }
}

TEST(ExecAbove, TheDialogBelongsToTheOwnerWhileItIsOpen) {
    QWidget home;
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    onTop.show();
    QDialog dialog(&home);
    QWidget* parentWhileOpen = nullptr;
    // The zero timer runs inside the dialog's own event loop, after it shows: it reads the parent
    // while open and accepts, which ends execAbove.
    QTimer::singleShot(0, &dialog, [&] {
        parentWhileOpen = dialog.parentWidget();
        EXPECT_TRUE(dialog.isVisible());
        dialog.accept();
    });
    EXPECT_EQ(execAbove(dialog, &onTop), QDialog::Accepted);
    EXPECT_EQ(parentWhileOpen, &onTop);
    // While open the dialog is parented to the window it runs above, and afterwards its own parent
    // returns and it stays a window.
    EXPECT_EQ(dialog.parentWidget(), &home) << "its own parent returns";
    EXPECT_TRUE(dialog.isWindow());
}

// An empty number box (a goal not set yet) is as wide as one holding a number of its range.
TEST(NullableSpinBox, AnEmptyBoxIsAsWideAsAFullOne) {
    NullableSpinBox empty, full;
    for (NullableSpinBox* box : {&empty, &full}) {
        box->setDecimals(0);
        // Both boxes share range and decimals, so only the empty value differs between them.
        box->setRange(0, 999999);
    }
    empty.setNumber(std::nullopt);
    full.setNumber(500);
    EXPECT_TRUE(empty.text().isEmpty());
    EXPECT_EQ(empty.sizeHint(), full.sizeHint());
    EXPECT_EQ(empty.minimumSizeHint(), full.minimumSizeHint());
    // 999999 is the widest value in the range at zero decimals, and the empty box must leave room
    // for it.
    EXPECT_GE(empty.sizeHint().width(), empty.fontMetrics().horizontalAdvance(QStringLiteral("999999")));
}

// A window keeps room for its whole title, also one that makes its layout only as it shows.
TEST(FitToContents, AWindowIsAtLeastAsWideAsItsTitle) {
    QDialog box;
    box.setWindowTitle(QStringLiteral("New Person Name Entry Box"));
    fitToContents(&box);
    // fitToContents is called before show, so its minimum width holds before any layout is made.
    EXPECT_GT(box.minimumWidth(), box.fontMetrics().horizontalAdvance(box.windowTitle()));
    box.show();
    EXPECT_GT(box.width(), box.fontMetrics().horizontalAdvance(box.windowTitle()));
}

TEST(KeepLinesWhole, AMessageIsAsWideAsItsWidestLineWhereTheScreenHasRoom) {
    const QString lines = QStringLiteral("There are no people in the people database.\nBefore you can create new "
                                         "days, add one.\nShort.");
    QLabel label(lines);
    label.setWordWrap(true);
    keepLinesWhole(label);
    const int widest = label.fontMetrics().horizontalAdvance(lines.split(u'\n')[1]);
    // For a 1920-pixel-wide available area, room is 1440.
    const int room = label.screen()->availableGeometry().width() * 3 / 4;
    EXPECT_GE(label.minimumWidth(), std::min(widest, room));
    EXPECT_LE(label.minimumWidth(), room);

    // 2000 characters exceed any room, so the width is expected to stop at exactly three quarters
    // of the screen.
    QLabel tooLong(QString(2000, QLatin1Char('x')));
    keepLinesWhole(tooLong);
    EXPECT_EQ(tooLong.minimumWidth(), tooLong.screen()->availableGeometry().width() * 3 / 4);
}
