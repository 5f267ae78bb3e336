// ProgressReportViewer, "Progress Tracker Report": the viewer of the progress report. Made once at start-up
// and shown modally for each report; the text stays editable, and is saved as rich text, handed to the word
// processor, printed or copied from here.
#pragma once

#include <QByteArray>
#include <QDialog>

class QAction;
class QMenuBar;
class QTextDocument;
class QTextEdit;

namespace pelmo::ui {
class WindowState;
}

namespace pelmo::tracker {
class ReportLines;
class ProgressReportViewer;

// The document as rich text: its paragraphs with their alignment, fonts, colours and tabs, and its
// pictures as JPEG.
QByteArray reportRtf(const QTextDocument& document);


class ProgressReportViewer : public QDialog {
    Q_OBJECT
public:
    explicit ProgressReportViewer(QWidget* parent = nullptr);
    ~ProgressReportViewer() override;

    // Empties the text, as each report starts.
    void clearReport();
    // Replaces the text with the report's.
    void setReport(const ReportLines& lines);

    // Handlers
    void openInWordProcessor();
    void saveToFile();
    void pickFont();
    void printReport();
    // A click on a link (http, https, www. or mailto) in the text.
    void openLink(const QString& link);

    // The link under a point of the text, or none.
    QString linkAt(int position) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool saveRtf(const QString& path);

    QMenuBar* menuBar_ = nullptr;
    QTextEdit* reportText = nullptr;
    pelmo::ui::WindowState* placement = nullptr;
};

} // namespace pelmo::tracker
