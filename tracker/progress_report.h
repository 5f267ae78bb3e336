// The progress report: a person's tracker data over a date range written as plain sentences, line
// by line, for the report viewer (ProgressReportViewer). Each section is a function from the tables to lines,
// so tests read the report without a window.
#pragma once

#include "tracker/progress_report_options.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QTextDocument;
class QWidget;
class DataModule;
namespace grid {
class GridView;
}

namespace pelmo::tracker {

class ResultsFrame;

// The report as the viewer's paragraphs. An added text becomes one paragraph for each piece
// between its "\r" characters (tabs kept), aligned as the alignment stood when it was added.
class ReportLines {
public:
    enum class Align { Left, Center };
    struct Paragraph {
        QString text;
        Align align = Align::Left;
        QImage picture; // a picture paragraph has no text
    };

    void add(const QString& text);
    void insert(int index, const QString& text);
    void addPicture(const QImage& picture);
    void setAlignment(Align align) { align_ = align; }
    void clear();

    const QList<Paragraph>& paragraphs() const { return paragraphs_; }
    // The texts of the paragraphs, a picture as an empty one.
    QStringList texts() const;

private:
    QList<Paragraph> paragraphs_;
    Align align_ = Align::Left;
};

// Replaces the document's content with the paragraphs, in the document's own default font.
void fillDocument(QTextDocument& document, const ReportLines& lines);

// The range the setup dialog opens on: from the person's oldest weight to today (a week past that
// weight when it is later than today); without weights the last week.
void setDefaultReportRange(DataModule& dm, ProgressReportOptions& options, const QDate& today);

// The sections in report order, each over the current person and the report range.
void writeReportHeader(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
// The person's latest picture, `options.pictureSize` pixels high; nothing when there is none or
// it does not decode.
void writeReportPicture(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeWeightsSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
// Runs the results frame's calculation on the oldest and on the newest rows of the range.
void writeBodyCompositionSection(DataModule& dm, const ProgressReportOptions& options, ResultsFrame& frame,
                                 ReportLines& lines);
void writeCalorieGoalSection(DataModule& dm, ReportLines& lines);
void writeFoodDaysSection(DataModule& dm, const ProgressReportOptions& options, ReportLines& lines);
void writeReportEnd(ReportLines& lines, const QDateTime& now);

// Every line of the report after the setup: header, picture, sections, end line and the blank
// second line. Each table walked is given the person's range back, also on error. `vitalogView`,
// the Vitalog grid, is held from repainting during its section.
void writeProgressReport(DataModule& dm, const ProgressReportOptions& options, ResultsFrame& frame,
                         ReportLines& lines, grid::GridView* vitalogView = nullptr,
                         const QDateTime& now = QDateTime::currentDateTime());

// The whole run of "&Progress Report": default range, options reset, `setup` (the setup dialog,
// which sets `options`), the report, then `show` with the report and its caption; afterwards
// the day totals run once. Nothing is shown when the setup was cancelled.
void runProgressReport(DataModule& dm, ProgressReportOptions& options, ResultsFrame& frame,
                       grid::GridView* vitalogView, const std::function<void()>& setup,
                       const std::function<void(const ReportLines&, const QString& caption)>& show);

} // namespace pelmo::tracker
