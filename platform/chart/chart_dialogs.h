// The chart commands that talk to the user: save as a bitmap, print, and the print preview. Every
// file and printer dialog goes through the dialog service.
#pragma once

#include <QDialog>
#include <QSize>
#include <memory>

class QPrinter;
class QComboBox;
class QSpinBox;

namespace pelmo::ui {
struct FileDialogOptions;
}

namespace chart {

class Chart;

// Asks for a file name with `options` and writes the chart there at `size`, in the format of the
// name's suffix. False when the user cancels (nothing is written) or the file cannot be written,
// which is also said in a message.
bool saveChartAsBitmap(const Chart& chart, const QSize& size, const pelmo::ui::FileDialogOptions& options);

// The printer set-up, then the chart on one page; false when the set-up is cancelled or printing
// failed (which is also said in a message).
bool printWithSetup(const Chart& chart, QPrinter& printer);

// Print preview: the page as it will print, with the paper orientation and the chart's print
// margins to change, and "Print" (through the printer set-up). Changed margins stay with the chart.
class ChartPreviewer : public QDialog {
    Q_OBJECT
public:
    explicit ChartPreviewer(Chart& chart, QWidget* parent = nullptr);
    ~ChartPreviewer() override;

    QPrinter& printer() { return *printer_; }
    QImage pageImage(int width) const; // the page as previewed, `width` pixels wide

public slots:
    bool print();

private:
    void settingsChanged();

    Chart& chart_;
    std::unique_ptr<QPrinter> printer_;
    QWidget* page_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QSpinBox* margins_[4] = {};
};

} // namespace chart
