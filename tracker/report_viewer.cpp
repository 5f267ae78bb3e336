/*
 * Turns the report's QTextDocument into RTF, block by block, through RtfWriter, and hosts the
 * viewer dialog around a QTextEdit. setReport fills the document from ReportLines via
 * fillDocument. The menu commands save it, open it in the word processor, change its font, use the
 * clipboard, print it or close the window. Saving to a chosen file and opening in the word
 * processor both go through saveRtf, which shows any write error. An event filter on the viewport
 * turns a left click on link-shaped text, made without a selection, into a question before the
 * browser opens. The window state keeps the text's font but not the window placement.
 */
#include "tracker/report_viewer.h"

#include "platform/imaging/jpeg.h"
#include "platform/ui/checked_file.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/links.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/rtf_writer.h"
#include "platform/ui/window_state.h"
#include "tracker/progress_report.h"

#include <QAction>
#include <QDir>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QVBoxLayout>


namespace pelmo::tracker {

using ui::Dialogs;
using ui::RtfWriter;

namespace {

// A screen pixel of the document in twips, at the 96 dots per inch a document's pictures are laid out at.
constexpr int TwipsPerPixel = 15;

RtfWriter::Align alignment(Qt::Alignment align) {
    // Center is tested before right. Justified or unset alignment matches neither and becomes
    // Left.
    if (align & Qt::AlignHCenter) return RtfWriter::Align::Center;
    if (align & Qt::AlignRight) return RtfWriter::Align::Right;
    return RtfWriter::Align::Left;
}

RtfWriter::Format format(const QTextCharFormat& f, const QFont& fallback) {
    RtfWriter::Format out;
    // resolve fills every property the fragment leaves unset from the document's default font.
    const QFont font = f.font().resolve(fallback);
    out.family = QFontInfo(font).family(); // the font itself, not a family alias such as "Sans Serif"
    // pointSizeF is negative for a font sized in pixels; such text is written at 10 points.
    out.size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    out.bold = font.bold();
    out.italic = font.italic();
    out.underline = font.underline();
    // Without a foreground brush on the fragment, no colour is set and the writer's default
    // applies.
    if (f.foreground().style() != Qt::NoBrush) out.colour = f.foreground().color();
    return out;
}

void writePicture(RtfWriter& rtf, const QTextDocument& document, const QTextImageFormat& image) {
    // The picture is looked up by its format name among the document's resources. A resource that
    // gives no QImage yields a null image, and the picture is left out.
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
    const QImage picture = resource.value<QImage>();
    if (picture.isNull()) return;
    // A failed encoding drops the picture without a message.
    const QByteArray jpeg = imaging::encodeJpeg(picture);
    if (jpeg.isEmpty()) return;
    // Each side uses the format's size if one is set and the picture's own size otherwise,
    // independently. Format width 200 on a 400 x 300 picture gives 3000 x 4500 twips.
    const int width = image.width() > 0 ? int(image.width()) : picture.width();
    const int height = image.height() > 0 ? int(image.height()) : picture.height();
    rtf.picture(jpeg, picture.size(), QSize(width * TwipsPerPixel, height * TwipsPerPixel));
}

const QRegularExpression& linkPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"((?:https?://|mailto:|www\.)[^\s<>"\[\]{}]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QByteArray reportRtf(const QTextDocument& document) {
    RtfWriter rtf;
    const QFont fallback = document.defaultFont();
    // Every block becomes one RTF paragraph, the empty ones included, so blank lines survive.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        rtf.beginParagraph(alignment(block.blockFormat().alignment()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat()) {
                writePicture(rtf, document, f.toImageFormat());
                continue;
            }
            QString text = fragment.text();
            // Soft line breaks become '\n' for the writer. Image fragments were handled above, so
            // any other object placeholder is simply dropped.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text.remove(QChar::ObjectReplacementCharacter);
            rtf.text(text, format(f, fallback));
        }
        rtf.endParagraph();
    }
    return rtf.finish();
}

ProgressReportViewer::ProgressReportViewer(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QStringLiteral("Progress Tracker Report"));
    setSizeGripEnabled(true);
    resize(900, 700);

    reportText = new QTextEdit(this);
    reportText->setObjectName(QStringLiteral("RxRichEdit1"));
    reportText->setAcceptRichText(true);
    // Tab stops fall every eight widths of 'x' in the font at construction. A later font change
    // from pickFont does not recompute them.
    reportText->setTabStopDistance(reportText->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 8);
    // Mouse events of a QTextEdit arrive at its viewport, not at the widget itself.
    reportText->viewport()->installEventFilter(this);

    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MainMenu1"));
    using ui::command;
    using ui::separator;
    // Items of a menu of the bar: their keys work in the whole window.
    const auto keyed = [](ui::MenuEntry entry, const char* keys) {
        return ui::withMenuShortcut(std::move(entry), QKeySequence(QLatin1String(keys)));
    };
    ui::addEntries(
        this, menuBar_,
        {
            ui::subMenu(
                QStringLiteral("File1"), QStringLiteral("&File"),
                {
                    command(QStringLiteral("OpeninWindows1"),
                            QStringLiteral("&Open in the Word Processor for .rtf Files"),
                            [this] { openInWordProcessor(); }),
                    command(QStringLiteral("Savetofile1"), QStringLiteral("&Save to file"),
                            [this] { saveToFile(); }),
                    command(QStringLiteral("Font1"), QStringLiteral("&Font"), [this] { pickFont(); }),
                    separator(),
                    keyed(command(QStringLiteral("SelectAll2"), QStringLiteral("Select &All"),
                                  [this] { reportText->selectAll(); }),
                          "Ctrl+A"),
                    keyed(command(QStringLiteral("CopytoClipBoard2"), QStringLiteral("&Copy to ClipBoard"),
                                  [this] { reportText->copy(); }),
                          "Ctrl+C"),
                    keyed(command(QStringLiteral("CuttoClipBoard2"), QStringLiteral("Cu&t to ClipBoard"),
                                  [this] { reportText->cut(); }),
                          "Ctrl+X"),
                    keyed(command(QStringLiteral("PastefromClipBoard2"),
                                  QStringLiteral("&Paste from ClipBoard"), [this] { reportText->paste(); }),
                          "Ctrl+V"),
                    separator(),
                    command(QStringLiteral("Print1"), QStringLiteral("&Print"), [this] { printReport(); }),
                    separator(),
                    command(QStringLiteral("Exit2"), QStringLiteral("E&xit"), [this] { close(); }),
                }),
            command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { close(); }),
        });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(reportText);

    placement = new ui::WindowState(this);
    // Only the font added below is stored and restored; the size given by resize is kept on every
    // start.
    placement->setStorePlacement(false);
    placement->addFont(reportText);
    placement->setIniFile(ui::ProgramFolder::filePath(QStringLiteral("pm9RichEd.ini")));
}

ProgressReportViewer::~ProgressReportViewer() = default;

void ProgressReportViewer::clearReport() {
    reportText->clear();
}

void ProgressReportViewer::setReport(const ReportLines& lines) {
    fillDocument(*reportText->document(), lines);
    // The cursor goes to the start so the view opens at the top of the report.
    reportText->moveCursor(QTextCursor::Start);
}

bool ProgressReportViewer::saveRtf(const QString& path) {
    // writeChecked returns an empty string on success and the reason for failure otherwise.
    const QString why = ui::writeChecked(path, reportRtf(*reportText->document()));
    if (why.isEmpty()) return true;
    Dialogs::instance().error(why);
    return false;
}

void ProgressReportViewer::openInWordProcessor() {
    // The same file in the program folder is overwritten each time, and it is opened only when the
    // save succeeded.
    const QString path = ui::ProgramFolder::filePath(QStringLiteral("progtrck.rtf"));
    if (saveRtf(path)) ui::openFile(path);
}

void ProgressReportViewer::saveToFile() {
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("RichEdit (*.rtf)|*.rtf");
    options.defaultSuffix = QStringLiteral("rtf");
    options.overwritePrompt = true;
    const auto choice = Dialogs::instance().saveFile(options);
    // Cancelling the file dialog gives no choice and saves nothing.
    if (choice) saveRtf(choice->path);
}

void ProgressReportViewer::pickFont() {
    if (const auto font = Dialogs::instance().font(reportText->font())) reportText->setFont(*font);
}

void ProgressReportViewer::printReport() {
    QPrinter printer;
    // Cancelling printer setup skips printing.
    if (!Dialogs::instance().printerSetup(printer)) return;
    printer.setDocName(QStringLiteral("The Progress Tracker Report"));
    // The callback always returns an empty string, so any error comes from printChecked itself.
    const QString why = ui::printChecked(printer, [this](QPagedPaintDevice& device) {
        reportText->document()->print(&device);
        return QString();
    });
    if (!why.isEmpty()) Dialogs::instance().error(why);
}

QString ProgressReportViewer::linkAt(int position) const {
    const QTextBlock block = reportText->document()->findBlock(position);
    if (!block.isValid()) return {};
    // The document position becomes an offset within its block, the space the regex matches are
    // in.
    const int at = position - block.position();
    auto matches = linkPattern().globalMatch(block.text());
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The end test is inclusive. For a link at offsets 10 to 25, a click that lands the caret
        // at 25, just after it, still finds it.
        if (at >= match.capturedStart() && at <= match.capturedEnd()) {
            QString link = match.captured();
            // A sentence's full stop or comma after an address is not part of it.
            while (!link.isEmpty() && QStringLiteral(".,;:!?)").contains(link.back()))
                link.chop(1);
            return link;
        }
    }
    return {};
}

bool ProgressReportViewer::eventFilter(QObject* watched, QEvent* event) {
    // A release with a selection ends a drag-select, so it opens no link. The event is passed on
    // in every case, and normal cursor handling goes on.
    if (watched == reportText->viewport() && event->type() == QEvent::MouseButtonRelease &&
        !reportText->textCursor().hasSelection()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // cursorForPosition gives the caret position nearest the point, so the link test runs
            // on a document position.
            const QString link =
                linkAt(reportText->cursorForPosition(mouse->position().toPoint()).position());
            if (!link.isEmpty()) ui::runGuarded([this, link] { openLink(link); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProgressReportViewer::openLink(const QString& link) {
    if (!Dialogs::instance().yesNo(QStringLiteral("Do you want to open your browser and visit this website?") +
                                   QStringLiteral("\r") + link)) {
        Dialogs::instance().information(QStringLiteral("Maybe next time."));
        return;
    }
    ui::openUrl(link);
}

} // namespace pelmo::tracker
