/*
 * Answers the dialog service's calls in tests from a first-in, first-out queue of typed answers.
 * Every box goes through show(), including information and error boxes that need no answer. show()
 * logs the box with Dialogs::owner() and can mimic a real box taking the activation. Each box that
 * asks something then goes through take(), which removes the front answer only if its Kind matches
 * and otherwise throws UnscriptedDialog. The overrides record their presets before calling take(),
 * so the presets are there even when the call throws, and then unwrap the variant into their
 * return type.
 */
#include "platform/ui/scripted_dialogs.h"

#include <QPrinter>
#include <QApplication>
#include <QTimer>

namespace pelmo::ui {

// The new service is handed to Dialogs::setInstance and returned by reference, so the test can
// queue answers on it.
ScriptedDialogs& ScriptedDialogs::install() {
    auto* dialogs = new ScriptedDialogs;
    Dialogs::setInstance(dialogs);
    return *dialogs;
}

// These names appear in UnscriptedDialog messages. A Kind outside the listed cases gives an empty
// string.
QString ScriptedDialogs::kindName(Kind kind) {
    switch (kind) {
    case Kind::Information:
        return QStringLiteral("information");
    case Kind::Error:
        return QStringLiteral("error");
    case Kind::YesNo:
        return QStringLiteral("Yes/No question");
    case Kind::OkCancel:
        return QStringLiteral("OK/Cancel question");
    case Kind::YesNoCancel:
        return QStringLiteral("Yes/No/Cancel question");
    case Kind::Input:
        return QStringLiteral("input box");
    case Kind::OpenFile:
        return QStringLiteral("open dialog");
    case Kind::OpenFiles:
        return QStringLiteral("open dialog for several files");
    case Kind::SaveFile:
        return QStringLiteral("save dialog");
    case Kind::Color:
        return QStringLiteral("colour dialog");
    case Kind::Font:
        return QStringLiteral("font dialog");
    case Kind::Printer:
        return QStringLiteral("printer set-up");
    case Kind::PageSetup:
        return QStringLiteral("page set-up");
    }
    return {};
}

QStringList ScriptedDialogs::texts() const {
    QStringList result;
    for (const Shown& s : log_)
        result << s.text;
    return result;
}

void ScriptedDialogs::show(Kind kind, const QString& text, const QString& title) {
    log_.append({kind, text, title, Dialogs::owner()});
    if (!boxesTakeActivation_) return;
    QWidget* const before = QApplication::activeWindow();
    if (!before) return;
    // This drops the activation now, as a closing real box leaves none. The timer fires when
    // events are next processed and restores the window only if it still exists, is visible and
    // nothing else became active meanwhile. Using `before` as the timer's context also cancels the
    // timer if that window is deleted.
    QApplication::setActiveWindow(nullptr);
    QTimer::singleShot(0, before, [back = QPointer<QWidget>(before)] {
        if (back && back->isVisible() && !QApplication::activeWindow()) QApplication::setActiveWindow(back);
    });
}

ScriptedDialogs::Value ScriptedDialogs::take(Kind kind, const QString& text, const QString& title) {
    show(kind, text, title);
    // The box is already logged, so an unscripted one still shows in log(). Example:
    // yesNo("Save?") with an OK/Cancel answer at the front throws "unscripted Yes/No question
    // "Save?" (next scripted answer: OK/Cancel question)", and the queue is left unchanged.
    if (answers_.isEmpty() || answers_.constFirst().kind != kind) {
        const QString expected =
            answers_.isEmpty() ? QStringLiteral("nothing") : kindName(answers_.constFirst().kind);
        throw UnscriptedDialog(QStringLiteral("unscripted %1 \"%2\" (next scripted answer: %3)")
                                   .arg(kindName(kind), text, expected)
                                   .toStdString());
    }
    return answers_.takeFirst().value;
}

void ScriptedDialogs::information(const QString& text) {
    show(Kind::Information, text, {});
}

void ScriptedDialogs::error(const QString& text) {
    show(Kind::Error, text, {});
}

bool ScriptedDialogs::yesNo(const QString& text) {
    return std::get<bool>(take(Kind::YesNo, text));
}

bool ScriptedDialogs::okCancel(const QString& text) {
    return std::get<bool>(take(Kind::OkCancel, text));
}

Dialogs::Answer ScriptedDialogs::yesNoCancel(const QString& text) {
    // answer() queued the Answer as its int value, and the cast here turns it back.
    return Dialogs::Answer(std::get<int>(take(Kind::YesNoCancel, text)));
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& title, const QString& prompt,
                                                 const QString& preset) {
    // The preset is recorded before take(), so inputPresets() lists every input box that was asked
    // for, whether scripted or not.
    inputPresets_ << preset;
    return std::get<std::optional<QString>>(take(Kind::Input, prompt, title));
}

std::optional<FileChoice> ScriptedDialogs::openFile(const FileDialogOptions& options) {
    lastFileOptions_ = options;
    // File dialogs log their title as both the text and the title of the log entry.
    return std::get<std::optional<FileChoice>>(take(Kind::OpenFile, options.title, options.title));
}

std::optional<QStringList> ScriptedDialogs::openFiles(const FileDialogOptions& options) {
    lastFileOptions_ = options;
    return std::get<std::optional<QStringList>>(take(Kind::OpenFiles, options.title, options.title));
}

std::optional<FileChoice> ScriptedDialogs::chooseSaveFile(const FileDialogOptions& options) {
    lastFileOptions_ = options;
    return std::get<std::optional<FileChoice>>(take(Kind::SaveFile, options.title, options.title));
}

std::optional<QColor> ScriptedDialogs::color(const QColor& initial) {
    lastColorPreset_ = initial;
    return std::get<std::optional<QColor>>(take(Kind::Color, {}));
}

std::optional<QFont> ScriptedDialogs::font(const QFont& initial) {
    lastFontPreset_ = initial;
    const Value answer = take(Kind::Font, {});
    // A Font answer may come in either form. A FontChoice queued by answerFontAndColor yields its
    // font here, and its colour is dropped.
    if (const auto* choice = std::get_if<std::optional<FontChoice>>(&answer))
        return *choice ? std::optional<QFont>((*choice)->font) : std::nullopt;
    return std::get<std::optional<QFont>>(answer);
}

std::optional<FontChoice> ScriptedDialogs::fontAndColor(const QFont& initial, const QColor& color) {
    lastFontPreset_ = initial;
    lastFontColorPreset_ = color;
    const Value answer = take(Kind::Font, {});
    // A plain QFont answer keeps the preset colour, as answerFont promises.
    if (const auto* font = std::get_if<std::optional<QFont>>(&answer))
        return *font ? std::optional<FontChoice>(FontChoice{**font, color}) : std::nullopt;
    return std::get<std::optional<FontChoice>>(answer);
}

bool ScriptedDialogs::printerSetup(QPrinter& printer) {
    // The page range is recorded before take(), so a test can check it even when the set-up
    // throws.
    lastPrinterPages_ = {printer.fromPage(), printer.toPage()};
    const Value answer = take(Kind::Printer, {});
    // A queued file name means the set-up was accepted with print to file. The printer is switched
    // to PDF output under that name, and the call reports acceptance.
    if (const auto* pdf = std::get_if<std::optional<QString>>(&answer)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf->value_or(QString()));
        return true;
    }
    return std::get<bool>(answer);
}

bool ScriptedDialogs::pageSetup(QPrinter& printer) {
    // A nullopt layout stands for Cancel: the printer keeps its layout and false is returned.
    const auto layout = std::get<std::optional<QPageLayout>>(take(Kind::PageSetup, {}));
    if (layout) printer.setPageLayout(*layout);
    return layout.has_value();
}

} // namespace pelmo::ui
