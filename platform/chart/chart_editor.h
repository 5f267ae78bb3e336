// The chart editor: the user changes a working copy of a chart (title, legend, the left and bottom
// axes, each series' look) and sees it in a preview; OK hands the copy back, Cancel drops it. Windows
// that need more of a chart edited add their own pages or switch on the options below.
#pragma once

#include "platform/chart/chart.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace chart {

class ChartView;

struct EditorOptions {
    // Add a series of a chosen kind, change the current series to that kind, clone the current
    // series; new series always go after the last one, so the others keep their positions.
    bool seriesCommands = false;
};

class ChartEditor : public QDialog {
    Q_OBJECT
public:
    explicit ChartEditor(const Chart& chart, QWidget* parent = nullptr, EditorOptions options = {});
    ~ChartEditor() override;

    // The working copy, as the preview shows it.
    Chart& chart();

    // A further page after the built-in ones; it edits chart() and calls refresh() after changing
    // what the built-in pages show.
    void addPage(QWidget* page, const QString& caption);
    // The built-in pages read the working copy again.
    void refresh();

private:
    struct AxisBoxes {
        QCheckBox* visible = nullptr;
        QCheckBox* labels = nullptr;
        QCheckBox* grid = nullptr;
        QCheckBox* automatic = nullptr;
        QDoubleSpinBox* minimum = nullptr;
        QDoubleSpinBox* maximum = nullptr;
        QDateTimeEdit* minimumDate = nullptr; // in place of the two above on an axis of dates
        QDateTimeEdit* maximumDate = nullptr;
        QLineEdit* title = nullptr;
    };
    QWidget* chartPage();
    QWidget* axesPage();
    QWidget* seriesPage();
    QWidget* axisBox(const QString& caption, const QString& prefix, AxisBoxes& boxes, bool left);
    void readAxis(const AxisBoxes& boxes, const Axis& axis);
    void writeAxis(const AxisBoxes& boxes, bool left);
    void showBounds(const AxisBoxes& boxes, double minimum, double maximum);
    void showSeries(int index);
    Series* currentSeries();
    QWidget* seriesCommands();
    void addSeries(const Series& series);
    void chooseTitleFont();
    void chooseSeriesColour();
    void paintColourButton();

    ChartView* preview_ = nullptr;
    QTabWidget* pages_ = nullptr;
    bool reading_ = false; // the boxes are being filled, not edited

    QCheckBox* titleVisible_ = nullptr;
    QPlainTextEdit* titleText_ = nullptr;
    QPushButton* titleFont_ = nullptr;
    QCheckBox* legendVisible_ = nullptr;
    QComboBox* legendPosition_ = nullptr;
    AxisBoxes left_, bottom_;
    QListWidget* seriesList_ = nullptr;
    QLineEdit* seriesTitle_ = nullptr;
    QPushButton* seriesColour_ = nullptr;
    QCheckBox* seriesVisible_ = nullptr;
    QCheckBox* marksVisible_ = nullptr;
    QComboBox* marksStyle_ = nullptr;
    QComboBox* seriesKind_ = nullptr;
};

// Runs the editor modally over `chart`; after OK the chart takes the edited copy and true is
// returned, after Cancel the chart is as it was.
bool editChart(Chart& chart, QWidget* parent = nullptr, EditorOptions options = {});

} // namespace chart
