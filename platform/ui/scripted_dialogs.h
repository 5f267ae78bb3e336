#pragma once
#include "platform/ui/dialogs.h"

#include <QList>
#include <QPageLayout>
#include <QPointer>
#include <QWidget>
#include <stdexcept>
#include <utility>
#include <variant>

namespace pelmo::ui {

// A dialog asked for in a test that had no scripted answer. Thrown rather than blocking on a box that
// nobody will answer.
class UnscriptedDialog : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The dialog service of tests: every box is answered from a queue of answers given in advance, and
// every text shown is logged. Answers are used in order; a dialog whose next queued answer is of
// another kind, or that finds the queue empty, throws UnscriptedDialog.
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Information, Error, YesNo, OkCancel, YesNoCancel, Input, OpenFile, OpenFiles, SaveFile, Color, Font, Printer, PageSetup };

    struct Shown {
        Kind kind;
        QString text; // the message, question or prompt; the title for file dialogs
        QString title;
        QPointer<QWidget> owner; // the window the real dialog would belong to (Dialogs::owner)
    };

    // Makes a new ScriptedDialogs the current service and returns it.
    static ScriptedDialogs& install();

    void answerYes() { queue(Kind::YesNo, true); }
    void answerNo() { queue(Kind::YesNo, false); }
    void answerOk() { queue(Kind::OkCancel, true); }
    void answerCancel() { queue(Kind::OkCancel, false); }
    // A Yes/No/Cancel question's answer.
    void answer(Dialogs::Answer answer) { queue(Kind::YesNoCancel, int(answer)); }
    void answerInput(const std::optional<QString>& text) { queue(Kind::Input, text); }
    void answerOpenFile(const std::optional<FileChoice>& choice) { queue(Kind::OpenFile, choice); }
    void answerOpenFiles(const std::optional<QStringList>& paths) { queue(Kind::OpenFiles, paths); }
    // The file chosen or typed in the save dialog; the extension is added to it as the dialog adds it,
    // and a file there is asked about with a Yes/No question, answered next.
    void answerSaveFile(const std::optional<FileChoice>& choice) { queue(Kind::SaveFile, choice); }
    void answerColor(const std::optional<QColor>& color) { queue(Kind::Color, color); }
    // A font dialog that offers a colour also takes answerFont; the colour then stays as preset.
    void answerFont(const std::optional<QFont>& font) { queue(Kind::Font, font); }
    void answerFontAndColor(const std::optional<FontChoice>& choice) { queue(Kind::Font, choice); }
    void answerPrinter(bool accept) { queue(Kind::Printer, accept); }
    // The set-up accepted with "Print to file": the printer writes a PDF of that name.
    void answerPrinterToFile(const QString& pdf) { queue(Kind::Printer, std::optional<QString>(pdf)); }
    // The page layout the page set-up ends with; nullopt: Cancel.
    void answerPageSetup(const std::optional<QPageLayout>& layout) { queue(Kind::PageSetup, layout); }

    // A real box is the active window while it shows and leaves none when it closes, until the window
    // manager gives the activation back a moment later. With this on, each box does the same: no window
    // is active after it until the events are next processed, when the window active before it is again.
    void setBoxesTakeActivation(bool on) { boxesTakeActivation_ = on; }

    // Answers queued but not used yet.
    int pendingAnswers() const { return int(answers_.size()); }

    const QList<Shown>& log() const { return log_; }
    // The logged texts, in order.
    QStringList texts() const;
    void clearLog() { log_.clear(); }
    // The logged texts, the log emptied: what one step said.
    QStringList takeTexts() {
        const QStringList said = texts();
        clearLog();
        return said;
    }

    // What the last file dialog was asked with, and the colour and font the last colour or font
    // dialog was preset with.
    FileDialogOptions lastFileOptions() const { return lastFileOptions_; }
    QColor lastColorPreset() const { return lastColorPreset_; }
    QFont lastFontPreset() const { return lastFontPreset_; }
    QColor lastFontColorPreset() const { return lastFontColorPreset_; }
    // The range of pages the last printer set-up offered (0 to 0: none given).
    std::pair<int, int> lastPrinterPages() const { return lastPrinterPages_; }
    // The text each input box was preset with, in order.
    const QStringList& inputPresets() const { return inputPresets_; }

    void information(const QString& text) override;
    void error(const QString& text) override;
    bool yesNo(const QString& text) override;
    bool okCancel(const QString& text) override;
    Dialogs::Answer yesNoCancel(const QString& text) override;
    std::optional<QString> inputBox(const QString& title, const QString& prompt,
                                    const QString& defaultText) override;
    std::optional<FileChoice> openFile(const FileDialogOptions& options) override;
    std::optional<QStringList> openFiles(const FileDialogOptions& options) override;
    std::optional<QColor> color(const QColor& initial) override;
    std::optional<QFont> font(const QFont& initial) override;
    std::optional<FontChoice> fontAndColor(const QFont& initial, const QColor& color) override;
    bool printerSetup(QPrinter& printer) override;
    bool pageSetup(QPrinter& printer) override;

    static QString kindName(Kind kind);

protected:
    std::optional<FileChoice> chooseSaveFile(const FileDialogOptions& options) override;

private:
    using Value = std::variant<bool, int, std::optional<QString>, std::optional<FileChoice>, std::optional<QStringList>,
                               std::optional<QColor>,
                               std::optional<QFont>, std::optional<FontChoice>, std::optional<QPageLayout>>;
    struct Answer {
        Kind kind;
        Value value;
    };
    void queue(Kind kind, Value value) { answers_.append({kind, std::move(value)}); }
    Value take(Kind kind, const QString& text, const QString& title = {});
    void show(Kind kind, const QString& text, const QString& title);

    QList<Answer> answers_;
    bool boxesTakeActivation_ = false;
    QList<Shown> log_;
    FileDialogOptions lastFileOptions_;
    QColor lastColorPreset_;
    QFont lastFontPreset_;
    QColor lastFontColorPreset_;
    std::pair<int, int> lastPrinterPages_;
    QStringList inputPresets_;
};

} // namespace pelmo::ui
