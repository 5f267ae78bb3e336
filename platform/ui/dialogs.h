#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace pelmo::ui {

// What an open or save dialog starts with.
struct FileDialogOptions {
    QString title;
    QString folder;   // initial folder
    QString fileName; // proposed name
    // "Description|pattern|Description|pattern", e.g. "Excel 4.0 Spreadsheet (*.xls)|*.xls|Text File
    // (*.txt)|*.txt"; a pattern may hold several globs separated by ';'.
    QString filter;
    int filterIndex = 1; // 1-based, the filter shown first
    // The extension of a save dialog's files ("xls", ".xls" and "*.xls" mean the same): a name that
    // does not end with an extension of the chosen filter gets that filter's (this one when it is
    // among them), and without a filter of extensions a name typed without any gets this one.
    QString defaultSuffix;
    // A save dialog asks before a file already there under the name it gives is replaced.
    bool overwritePrompt = false;
    // The files a choice of `path` writes, when more than that one (an export of a file per page
    // writes "name.jpg", "name_2.jpg", ...): the question names every one of them already there.
    std::function<QStringList(const QString& path)> filesWritten = {};
};

// The file the user chose and the 1-based index of the filter chosen with it: exports choose their
// format by that index.
struct FileChoice {
    QString path;
    int filterIndex = 1;
};

// A font together with the colour its text is drawn in, as the font dialog that offers a colour gives them.
struct FontChoice {
    QFont font;
    QColor color;
};

// The window a command runs for, while it runs: every message and dialog the command opens belongs to
// that window, whatever box closed before it. (Just after a box closes no window is active until the
// window manager says so, and a box that belongs to no window opens under a window that stays on top.)
// Scopes nest; the innermost whose window still shows counts. The command boundary (guarded.h) opens
// one for every command.
class CommandWindow {
public:
    // The window of `widget`; none given: the window active now, or else the modal dialog open now.
    explicit CommandWindow(QWidget* widget = nullptr);
    ~CommandWindow();
    CommandWindow(const CommandWindow&) = delete;
    CommandWindow& operator=(const CommandWindow&) = delete;
};

// The only way the program shows message boxes, questions, input boxes and the common dialogs.
// Message texts are plain text; "\r" (alone or followed by "\n") shows as a line break.
// Tests install a ScriptedDialogs; the program runs on QtDialogs.
class Dialogs {
public:
    virtual ~Dialogs();

    // The process-wide current service; a QtDialogs until setInstance is called.
    static Dialogs& instance();
    // Takes ownership; nullptr restores a QtDialogs.
    static void setInstance(Dialogs* dialogs);

    virtual void information(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    virtual bool yesNo(const QString& text) = 0;    // true: Yes
    virtual bool okCancel(const QString& text) = 0; // true: OK
    enum class Answer { Yes, No, Cancel };
    // Yes, No and Cancel, Yes the default; closing the box is Cancel.
    virtual Answer yesNoCancel(const QString& text) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& title, const QString& prompt,
                                            const QString& defaultText) = 0;
    virtual std::optional<FileChoice> openFile(const FileDialogOptions& options) = 0;
    // The save dialog. The path is the one the file is to be written under, its extension added
    // (savedName). With overwritePrompt, a file there is asked about: "<name> already exists.\rDo you
    // want to replace it?", and the files of filesWritten in one question ("<name>, <name> and
    // <name> already exist.\rDo you want to replace them?"); No opens the dialog again on that name.
    std::optional<FileChoice> saveFile(const FileDialogOptions& options);
    // Several existing files at once, in the order the dialog gives them; nullopt when cancelled.
    virtual std::optional<QStringList> openFiles(const FileDialogOptions& options) = 0;
    // The shared colour dialog, preset with `initial`; it keeps the custom colours below.
    virtual std::optional<QColor> color(const QColor& initial) = 0;
    virtual std::optional<QFont> font(const QFont& initial) = 0;
    // The font dialog with a text colour list (the 16 basic colours), preset with both.
    virtual std::optional<FontChoice> fontAndColor(const QFont& initial, const QColor& color) = 0;
    // Printer set-up before printing; false when cancelled.
    virtual bool printerSetup(QPrinter& printer) = 0;
    // Paper, orientation and margins on the printer's page layout; false when cancelled.
    virtual bool pageSetup(QPrinter& printer) = 0;

    // The colour dialog's 16 custom colours (white when never set); a window keeps them in its settings
    // file through WindowState::addCustomColors.
    QList<QColor> customColors() const { return customColors_; }
    void setCustomColors(const QList<QColor>& colors);
    static constexpr int customColorCount = 16;

    // The window a dialog opened now belongs to: the running command's window (CommandWindow), or a
    // modal dialog that blocks it (one the command opened); without a command the modal dialog open
    // now or else the active window.
    static QWidget* owner();

    // The text as a message box shows it: "\r\n" and "\r" become "\n".
    static QString displayText(const QString& text);
    // The Qt name filters for a "Description|pattern|..." filter.
    static QStringList nameFilters(const QString& filter);
    // The path a save dialog's choice is written under: `chosen` with the extension of the filter
    // chosen added (see FileDialogOptions::defaultSuffix).
    static QString savedName(const QString& chosen, const FileDialogOptions& options, int filterIndex);

protected:
    Dialogs();
    // The save dialog alone: the file as chosen or typed, before any extension is added, and
    // nothing asked about a file already there.
    virtual std::optional<FileChoice> chooseSaveFile(const FileDialogOptions& options) = 0;

private:
    QList<QColor> customColors_;
};

// The real dialogs.
class QtDialogs : public Dialogs {
public:
    void information(const QString& text) override;
    void error(const QString& text) override;
    bool yesNo(const QString& text) override;
    bool okCancel(const QString& text) override;
    Answer yesNoCancel(const QString& text) override;
    std::optional<QString> inputBox(const QString& title, const QString& prompt,
                                    const QString& defaultText) override;
    std::optional<FileChoice> openFile(const FileDialogOptions& options) override;
    std::optional<QStringList> openFiles(const FileDialogOptions& options) override;
    std::optional<QColor> color(const QColor& initial) override;
    std::optional<QFont> font(const QFont& initial) override;
    std::optional<FontChoice> fontAndColor(const QFont& initial, const QColor& color) override;
    bool printerSetup(QPrinter& printer) override;
    bool pageSetup(QPrinter& printer) override;

protected:
    std::optional<FileChoice> chooseSaveFile(const FileDialogOptions& options) override;
};

} // namespace pelmo::ui
