#include "platform/db/error.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/guarded_application.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>

using namespace pelmo::ui;

namespace {

TEST(ScriptedDialogsTest, AnswersInOrderAndLogsEveryText) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    dialogs.answerYes();
    dialogs.answerInput(std::nullopt);
    dialogs.answerSaveFile(FileChoice{"/tmp/x.xml", 2});
    dialogs.answerNo();

    Dialogs& d = Dialogs::instance();
    d.information("Cancelled...");
    EXPECT_TRUE(d.yesNo("Save?"));
    EXPECT_EQ(d.inputBox("Title", "Enter new name below (30 char max):", "x"), std::nullopt);
    const auto file =
        d.saveFile({"Save Favorites Grid to a file", "/tmp", "Favorites", "A|*.xls|B|*.xml", 1, "xls", true});
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filterIndex, 2);
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "Favorites");
    EXPECT_FALSE(d.yesNo("Again?"));
    d.error("Line one\rLine two");

    EXPECT_EQ(dialogs.texts(),
              QStringList({"Cancelled...", "Save?", "Enter new name below (30 char max):",
                           "Save Favorites Grid to a file", "Again?", "Line one\rLine two"}));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

TEST(ScriptedDialogsTest, UnansweredOrMismatchedQuestionFailsLoudly) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    EXPECT_THROW(Dialogs::instance().yesNo("Nobody answers this"), UnscriptedDialog);

    dialogs.answerOk();
    EXPECT_THROW(Dialogs::instance().yesNo("Yes/No, but OK/Cancel was scripted"), UnscriptedDialog);

    // Also when the question is asked from a button's handler.
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [] { Dialogs::instance().yesNo("From a click"); });
    dialogs.answerCancel();
    EXPECT_THROW(button.click(), UnscriptedDialog);
}

TEST(DialogsTest, TextsAndFilters) {
    EXPECT_EQ(Dialogs::displayText("a\rb\r\nc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(Dialogs::nameFilters(
                  "Excel 4.0 Spreadsheet (*.xls)|*.xls|XML (*.xml)|*.xml|Pictures|*.jpg;*.jpeg|Broken"),
              QStringList({"Excel 4.0 Spreadsheet (*.xls)", "XML (*.xml)", "Pictures (*.jpg *.jpeg)"}));
}

// The real dialogs, answered from a timer as a user would.
TEST(QtDialogsTest, MessagesArePlainTextAndSaveDialogReportsTheChosenFilter) {
    QtDialogs dialogs;
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Line one\n<b>not bold</b>");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(dialogs.yesNo("Line one\r<b>not bold</b>"));

    QTemporaryDir dir;
    QTimer::singleShot(0, [&dir] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Save Favorites Grid to a file");
        EXPECT_EQ(dialog->selectedNameFilter(), "XML (*.xml)");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"); // the user picks the third filter
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(2);
        emit types->activated(2); // what the combo box sends on a pick
        emit types->textActivated(types->currentText());
        dialog->selectFile(dir.filePath("Favorites"));
        static_cast<QDialog*>(dialog)->accept(); // the "Save" button
    });
    const auto choice = dialogs.saveFile(
        {"Save Favorites Grid to a file", dir.path(), "Favorites",
         "Excel 4.0 Spreadsheet (*.xls)|*.xls|XML (*.xml)|*.xml|HTML (*.html)|*.html", 2, "*.xls", true});
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->filterIndex, 3);
    EXPECT_EQ(choice->path, dir.filePath("Favorites.html")); // the extension follows the chosen filter
}

const QString ExportFilter =
    "Excel 4.0 Spreadsheet (*.xls)|*.xls|XML (*.xml)|*.xml|HTML (*.html)|*.html|Text File (*.txt)|*.txt";

// A name typed without its extension, in a folder named like it under the process's current folder
// (an export's "MealsGrid" in "MealsGrid"), over the file with the chosen filter's extension: the
// save dialog asks before that file is replaced. No opens the dialog again; Cancel there chooses
// nothing.
TEST(QtDialogsTest, ANameTypedWithoutItsExtensionOverAFileWithItIsAskedAbout) {
    QtDialogs dialogs;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("MealsGrid"));
    const QString folder = dir.filePath("MealsGrid");
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const struct {
        int filterIndex;
        const char* existing;
        bool replace;
    } cases[] = {{1, "MealsGrid.xls", false}, {4, "MealsGrid.txt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.existing);
        QFile existing(folder + '/' + c.existing);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();
        QStringList asked;
        int dialogsShown = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                asked << box->text();
                box->button(c.replace ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
                if (dialogsShown++ > 0) return dialog->reject(); // shown again after No
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText("MealsGrid");
                // The "Save" button, from a pass of its own: a question it opens keeps this timer going.
                QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
            }
        });
        answer.start(10);
        const auto choice = dialogs.saveFile(
            {"Save Meals Grid to a file", folder, "MealsGrid", ExportFilter, c.filterIndex, "xls", true});
        answer.stop();
        EXPECT_EQ(asked, QStringList{QString(c.existing) + " already exists.\nDo you want to replace it?"});
        EXPECT_EQ(dialogsShown, c.replace ? 1 : 2);
        if (c.replace) {
            ASSERT_TRUE(choice);
            EXPECT_EQ(choice->path, folder + '/' + c.existing);
        } else {
            EXPECT_FALSE(choice);
        }
    }
    QDir::setCurrent(before);
}

// The dialog service adds the extension the file will be written with and asks about the file of
// that name; the scripted service answers the question like any other.
TEST(DialogsTest, ASaveAsksAboutTheFileItWillWriteAndNoChoosesAgain) {
    QTemporaryDir dir;
    QFile existing(dir.filePath("MealsGrid.xls"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    Dialogs& d = Dialogs::instance();
    const FileDialogOptions options{
        "Save Meals Grid to a file", dir.path(), "MealsGrid", ExportFilter, 1, "xls", true};

    dialogs.answerSaveFile(FileChoice{dir.filePath("MealsGrid"), 1});
    dialogs.answerNo();
    dialogs.answerSaveFile(std::nullopt);
    EXPECT_EQ(d.saveFile(options), std::nullopt);
    EXPECT_EQ(dialogs.takeTexts(), QStringList({"Save Meals Grid to a file",
                                                "MealsGrid.xls already exists.\rDo you want to replace it?",
                                                "Save Meals Grid to a file"}));
    EXPECT_EQ(dialogs.lastFileOptions().fileName, "MealsGrid.xls")
        << "the dialog opens again on the name asked about";
    EXPECT_EQ(dialogs.lastFileOptions().folder, QDir(dir.path()).absolutePath());

    dialogs.answerSaveFile(FileChoice{dir.filePath("MealsGrid"), 1});
    dialogs.answerYes();
    const auto replaced = d.saveFile(options);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->path, dir.filePath("MealsGrid.xls"));

    dialogs.answerSaveFile(FileChoice{dir.filePath("MealsGrid"), 4});
    const auto other = d.saveFile(options);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->path, dir.filePath("MealsGrid.txt")) << "nothing to ask about";
    EXPECT_EQ(dialogs.pendingAnswers(), 0);

    // The name written: the chosen filter's extension unless the name ends with one of them.
    const struct {
        QString chosen, filter, suffix;
        int filterIndex;
        QString written;
    } names[] = {
        {"a.b", ExportFilter, "xls", 1, "a.b.xls"},
        {"A.XLS", ExportFilter, "xls", 1, "A.XLS"},
        {"a.xls", ExportFilter, "xls", 4, "a.xls.txt"},
        {"p", "Pictures|*.jpg;*.jpeg", "jpeg", 1, "p.jpeg"},
        {"p.jpg", "Pictures|*.jpg;*.jpeg", "jpeg", 1, "p.jpg"},
        {"r", {}, "rtf", 1, "r.rtf"},
        {"r.txt", {}, "rtf", 1, "r.txt"},
        {"any", "All files|*.*", "bin", 1, "any.bin"},
    };
    for (const auto& n : names) {
        FileDialogOptions asked;
        asked.filter = n.filter;
        asked.defaultSuffix = n.suffix;
        EXPECT_EQ(Dialogs::savedName("/f/" + n.chosen, asked, n.filterIndex), "/f/" + n.written);
    }
}

// A save that writes several files (an export of a file per page) asks once about those already
// there, naming a few and counting the others; a folder of one of the names is not asked about.
TEST(DialogsTest, ASaveOfSeveralFilesAsksOnceAboutEveryOneAlreadyThere) {
    const struct {
        QStringList files, folders;
        const char* question; // none: nothing asked
    } cases[] = {
        {{}, {}, nullptr},
        {{}, {"p_2.jpg"}, nullptr},
        {{"p_3.jpg"}, {}, "p_3.jpg already exists.\rDo you want to replace it?"},
        {{"p.jpg", "p_2.jpg"}, {"p_4.jpg"}, "p.jpg and p_2.jpg already exist.\rDo you want to replace them?"},
        {{"p.jpg", "p_2.jpg", "p_3.jpg", "p_4.jpg", "p_5.jpg", "p_6.jpg"},
         {},
         "p.jpg, p_2.jpg, p_3.jpg, p_4.jpg, p_5.jpg and p_6.jpg already exist.\rDo you want to replace "
         "them?"},
        {{"p.jpg", "p_2.jpg", "p_3.jpg", "p_4.jpg", "p_5.jpg", "p_6.jpg", "p_7.jpg", "p_8.jpg"},
         {},
         "p.jpg, p_2.jpg, p_3.jpg, p_4.jpg, p_5.jpg and 3 other files already exist.\rDo you want to replace "
         "them?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        QTemporaryDir dir;
        for (const QString& name : c.files) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        for (const QString& name : c.folders)
            ASSERT_TRUE(QDir(dir.path()).mkdir(name));
        ScriptedDialogs& dialogs = ScriptedDialogs::install();
        FileDialogOptions options{"Export", dir.path(), "p.jpg", "JPEG Image (*.jpg)|*.jpg", 1, "jpg", true};
        options.filesWritten = [](const QString& path) {
            QStringList names{path};
            for (int page = 2; page <= 8; ++page)
                names << QString(path).replace(".jpg", QStringLiteral("_%1.jpg").arg(page));
            return names;
        };
        dialogs.answerSaveFile(FileChoice{dir.filePath("p"), 1});
        if (c.question) dialogs.answerYes();
        const auto choice = Dialogs::instance().saveFile(options);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->path, dir.filePath("p.jpg"));
        QStringList asked{"Export"};
        if (c.question) asked << c.question;
        EXPECT_EQ(dialogs.takeTexts(), asked);
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
    }
    Dialogs::setInstance(nullptr);
}

// Run by a test entry of its own on a screen wider than 1024 pixels, where a message box stops
// growing well before three quarters of the screen.
TEST(WideScreen, ALongMessageWrapsWithinItsBoxAndShowsWhole) {
    if (QGuiApplication::primaryScreen()->availableGeometry().width() <= 1024)
        GTEST_SKIP() << "needs a screen wider than 1024 pixels";
    QtDialogs dialogs;
    const QString text =
        "The report template \"Meals by Day and Person\" cannot be used: the expression \"DBCalc2 / (3\" is "
        "wrong: \")\" expected at position 13, at body.bands[6].components[3] (Variable1)";
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        box->layout()->activate();
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->geometry().right(), box->contentsRect().right());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.error(text);
    EXPECT_TRUE(seen);
}

// A start folder that is not there yet (a program's "Pictures" before any was made) opens the
// dialog at the folder above it, with no file name filled in.
TEST(QtDialogsTest, AMissingStartFolderOpensAtTheFolderAboveItWithNoFileName) {
    QtDialogs dialogs;
    QTemporaryDir dir;
    QTimer::singleShot(0, [&dir] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "");
        dialog->reject();
    });
    EXPECT_FALSE(
        dialogs.openFile({"Load a picture", dir.filePath("Pictures/2026"), {}, "Pictures|*.jpg", 1, "jpg"}));
}

// The font dialog that offers a colour: the preset colour is in its list (an odd one as "Custom"),
// and the colour picked comes back with the font.
TEST(QtDialogsTest, FontAndColorDialogPresetsAndReturnsBoth) {
    QtDialogs dialogs;
    const QFont preset("DejaVu Serif", 14);
    for (const auto& [initial, pick, expected] :
         {std::tuple{QColor(Qt::black), QStringLiteral("Red"), QColor(Qt::red)},
          std::tuple{QColor(0x12, 0x34, 0x56), QString(), QColor(0x12, 0x34, 0x56)}}) {
        QTimer::singleShot(0, [initial = initial, pick = pick] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* colors = dialog->findChild<QComboBox*>();
            ASSERT_NE(colors, nullptr);
            EXPECT_EQ(colors->currentData().value<QColor>(), initial);
            if (colors->findText("Custom") >= 0) {
                EXPECT_EQ(colors->currentText(), "Custom");
            }
            if (!pick.isEmpty()) colors->setCurrentIndex(colors->findText(pick));
            dialog->accept();
        });
        const auto choice = dialogs.fontAndColor(preset, initial);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->font.family(), preset.family());
        EXPECT_EQ(choice->color, expected);
    }

    ScriptedDialogs& scripted = ScriptedDialogs::install();
    scripted.answerFont(QFont("DejaVu Sans", 9));
    scripted.answerFontAndColor(FontChoice{QFont("DejaVu Sans", 11), Qt::blue});
    scripted.answerFont(std::nullopt);
    Dialogs& d = Dialogs::instance();
    const auto kept = d.fontAndColor(preset, Qt::green);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->color, QColor(Qt::green)) << "a plain font answer keeps the preset colour";
    EXPECT_EQ(scripted.lastFontColorPreset(), QColor(Qt::green));
    EXPECT_EQ(d.font(preset), QFont("DejaVu Sans", 11));
    EXPECT_EQ(d.fontAndColor(preset, Qt::green), std::nullopt);
}

TEST(BusyCursorTest, GuardsNestAndRestoreAlsoOnError) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        BusyCursor outer;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor inner(BusyCursor::Shape::HandPoint);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(GuardedCommandTest, AnErrorBecomesOneMessageAndTheCommandRunsAgainNextTime) {
    struct Case {
        std::function<void()> fail;
        QStringList shown;
    };
    const Case cases[] = {
        {[] { throw db::Error("The disk is full"); }, {"The disk is full"}},
        {[] { throw std::runtime_error("bad value"); }, {"bad value"}},
        {[] { throw 42; }, {"An unexpected error occurred."}},
        {[] { throw db::Abort(); }, {}},
    };
    for (const Case& c : cases) {
        ScriptedDialogs& dialogs = ScriptedDialogs::install();
        QPushButton button;
        int runs = 0;
        QObject::connect(&button, &QPushButton::clicked, &button, guarded([&] {
            ++runs;
            if (runs == 1) c.fail();
        }));
        button.click();
        EXPECT_EQ(dialogs.texts(), c.shown);
        button.click();
        EXPECT_EQ(runs, 2);
        EXPECT_EQ(dialogs.texts(), c.shown);
    }
}

// A handler that let an error into the dispatch is reported as the boundary would report it, and the
// backstop hears of every such error, a silent stop too (the test mains fail the test on it).
TEST(GuardedCommandTest, AnErrorThatReachesTheEventDispatchEndsThatEventAlone) {
    auto* app = dynamic_cast<GuardedApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    QStringList escaped;
    GuardedApplication::EscapeHandler failing = app->onEscape(
        [&](const std::exception_ptr& error) { escaped << GuardedApplication::describe(error); });
    struct Receiver : QObject {
        std::function<void()> fail;
        int events = 0;
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User) return QObject::event(event);
            ++events;
            fail();
            return true;
        }
    } receiver;
    for (const std::function<void()>& fail : std::initializer_list<std::function<void()>>{
             [] { throw db::Error("The disk is full"); }, [] { throw db::Abort(); }, [] {}}) {
        receiver.fail = fail;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
    }
    app->onEscape(std::move(failing));
    EXPECT_EQ(receiver.events, 3);
    EXPECT_EQ(escaped, (QStringList{"The disk is full", "Operation aborted"}));
    EXPECT_EQ(dialogs.texts(), QStringList{"The disk is full"});
}

TEST(GuardedCommandTest, AWindowHandlerGetsTheSignalsArguments) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    struct Window {
        QList<int> chosen;
        void choose(int index) {
            chosen << index;
            if (index < 0) throw db::Error("No such item");
        }
    } window;
    QComboBox combo;
    combo.addItems({"a", "b"});
    QObject::connect(&combo, &QComboBox::activated, &combo, guarded(&window, &Window::choose));
    emit combo.activated(1);
    emit combo.activated(-1);
    EXPECT_EQ(window.chosen, (QList<int>{1, -1}));
    EXPECT_EQ(dialogs.texts(), QStringList{"No such item"});
}

} // namespace

namespace {

// Every message and dialog a command opens belongs to the command's window, also after a question
// whose box left no window active, and also when the command's window stays on top of the others.
TEST(DialogOwnerTest, EveryKindOfDialogAfterAQuestionBelongsToTheCommandsWindow) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    dialogs.setBoxesTakeActivation(true);
    QWidget main;
    main.show();
    struct Window : QWidget {
        using QWidget::QWidget;
        void command() {
            Dialogs& d = Dialogs::instance();
            d.yesNo("Add it?");
            d.information("Added.");
            d.error("Not added.");
            d.okCancel("Go on?");
            d.inputBox("Name", "Name:", {});
            d.openFile({});
            d.openFiles({});
            d.saveFile({});
            d.color(Qt::red);
            d.font(QFont());
            d.fontAndColor(QFont(), Qt::red);
            QPrinter printer;
            d.printerSetup(printer);
        }
    };
    Window onTop(&main);
    onTop.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    onTop.show();
    const auto script = [&dialogs] {
        dialogs.answerYes();
        dialogs.answerOk();
        dialogs.answerInput("Ann");
        dialogs.answerOpenFile(std::nullopt);
        dialogs.answerOpenFiles(std::nullopt);
        dialogs.answerSaveFile(std::nullopt);
        dialogs.answerColor(std::nullopt);
        dialogs.answerFont(std::nullopt);
        dialogs.answerFont(std::nullopt);
        dialogs.answerPrinter(false);
    };
    const auto owners = [&dialogs] {
        QList<QWidget*> seen;
        for (const ScriptedDialogs::Shown& shown : dialogs.log())
            seen << shown.owner.data();
        dialogs.clearLog();
        return seen;
    };

    // A window's handler, whatever window is active as it starts.
    QApplication::setActiveWindow(&main);
    script();
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &onTop, guarded(&onTop, &Window::command));
    button.click();
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(owners(), QList<QWidget*>(12, &onTop));

    // A command of no named window: the window active as it starts.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&onTop);
    script();
    runGuarded([&onTop] { onTop.command(); });
    EXPECT_EQ(owners(), QList<QWidget*>(12, &onTop));

    // A command's error message belongs to its window too.
    QApplication::setActiveWindow(&main);
    dialogs.answerYes();
    runGuarded(&onTop, [] {
        Dialogs::instance().yesNo("Add it?");
        throw std::runtime_error("Could not load the jpg file");
    });
    EXPECT_EQ(owners(), QList<QWidget*>(2, &onTop));
}

// A dialog the command opened, modal above its window, owns the boxes opened while it shows; a
// window of its own that the command's window opened (not blocked by it) owns its own.
TEST(DialogOwnerTest, AModalDialogThatBlocksTheCommandsWindowOwnsTheBoxesOpenedUnderIt) {
    ScriptedDialogs& dialogs = ScriptedDialogs::install();
    QWidget window;
    window.show();
    QDialog modal(&window);
    QWidget* seen = nullptr;
    QTimer::singleShot(0, &modal, [&] {
        dialogs.information("Inside");
        seen = dialogs.log().constLast().owner;
        modal.reject();
    });
    runGuarded(&window, [&modal] { modal.exec(); });
    EXPECT_EQ(seen, &modal);

    QDialog windowModal(&window);
    windowModal.setWindowModality(Qt::WindowModal);
    windowModal.show();
    QWidget other;
    other.show();
    runGuarded(&other, [] { Dialogs::instance().information("Elsewhere"); });
    EXPECT_EQ(dialogs.log().constLast().owner, &other) << "a window-modal dialog blocks its own window only";
    runGuarded(&window, [] { Dialogs::instance().information("Here"); });
    EXPECT_EQ(dialogs.log().constLast().owner, &windowModal);
}

// The real boxes take their owner the same way: a message after a question box that left no window
// active opens as the command window's own.
TEST(QtDialogsTest, AMessageAfterAQuestionBelongsToTheCommandsWindow) {
    Dialogs::setInstance(new QtDialogs);
    QWidget main;
    main.show();
    QWidget onTop(&main, Qt::Window | Qt::WindowStaysOnTopHint);
    onTop.show();
    QApplication::setActiveWindow(&onTop);
    QWidget* owner = &main;
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
        // What the window manager does for a moment once a box closes.
        QApplication::setActiveWindow(nullptr);
    });
    runGuarded(&onTop, [&owner] {
        ASSERT_TRUE(Dialogs::instance().yesNo("Add it to the recipe?"));
        QTimer::singleShot(0, [&owner] {
            auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(message, nullptr);
            owner = message->parentWidget();
            message->button(QMessageBox::Ok)->click();
        });
        Dialogs::instance().information("It has been added to the recipe.");
    });
    Dialogs::setInstance(nullptr);
    EXPECT_EQ(owner, &onTop);
}

} // namespace
