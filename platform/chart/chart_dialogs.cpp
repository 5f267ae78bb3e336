/*
 * Backs the chart's output commands with the dialog service: saving a bitmap and printing each
 * open a dialog through Dialogs first and report a failure through it. ChartPreviewer owns its own
 * high-resolution printer. Its orientation box and four margin boxes all feed settingsChanged,
 * which writes the printer and the chart and then repaints the page view. The view asks the
 * previewer for pageImage at its own width on every paint, so the preview is drawn from the
 * current printer and chart. Print hands that same printer to printWithSetup, so the setup dialog
 * opens with the previewed orientation.
 */
#include "platform/chart/chart_dialogs.h"

#include "platform/chart/chart.h"
#include "platform/chart/renderer.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace chart {

using pelmo::ui::Dialogs;

// Cancelling the file dialog returns false with nothing written. A failed write returns false once
// the error has been shown. Only a written image returns true.
bool saveChartAsBitmap(const Chart& chart, const QSize& size, const pelmo::ui::FileDialogOptions& options) {
    const auto choice = Dialogs::instance().saveFile(options);
    if (!choice) return false;
    QString error;
    if (!saveImage(chart, size, choice->path, &error)) {
        Dialogs::instance().error(error); // it names the file and why
        return false;
    }
    return true;
}

bool printWithSetup(const Chart& chart, QPrinter& printer) {
    if (!Dialogs::instance().printerSetup(printer)) return false;
    // printChart reports success as an empty string, so any text at all is treated as a failure
    // message.
    if (const QString why = printChart(chart, printer); !why.isEmpty()) {
        Dialogs::instance().error(why);
        return false;
    }
    return true;
}

namespace {

// The sheet of paper with the chart on it, scaled into the widget.
class PageView : public QWidget {
public:
    // Holds a reference to the previewer that creates it; the previewer's layout makes the view
    // its child, so the reference stays valid for the view's life.
    explicit PageView(const ChartPreviewer& previewer) : previewer_(previewer) { setMinimumSize(300, 300); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::darkGray);
        // The page is rendered 20 pixels narrower than the widget, which leaves a 10-pixel grey
        // border on each side; its height follows the paper's shape.
        const QImage page = previewer_.pageImage(width() - 20);
        // A page taller than the widget's height less 20 is scaled down to that height, clamped to
        // 1 pixel. Example: a 400 by 300 widget with paper of 595 by 842 points gives a 380 by 537
        // page, which is then scaled to 280 high.
        const QImage fitted = page.height() > height() - 20
                                  ? page.scaledToHeight(std::max(1, height() - 20), Qt::SmoothTransformation)
                                  : page;
        // Centres the page both ways in the grey area.
        painter.drawImage((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted);
    }

private:
    const ChartPreviewer& previewer_;
};

} // namespace

ChartPreviewer::ChartPreviewer(Chart& chart, QWidget* parent)
    : QDialog(parent), chart_(chart), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setWindowTitle(QStringLiteral("Print Preview"));
    // Landscape matches the combo box's preselected item, index 1.
    printer_->setPageOrientation(QPageLayout::Landscape);

    page_ = new PageView(*this);
    orientation_ = new QComboBox;
    orientation_->setObjectName(QStringLiteral("orientation"));
    orientation_->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    orientation_->setCurrentIndex(1);
    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("Orientation"), orientation_);
    const PrintMargins& m = chart.printMargins();
    const int values[4] = {m.left, m.top, m.right, m.bottom};
    const char* names[4] = {"Left margin %", "Top margin %", "Right margin %", "Bottom margin %"};
    for (int i = 0; i < 4; ++i) {
        margins_[i] = new QSpinBox;
        // A margin is a percentage from 0 to 45, so two opposite margins never take more than 90
        // percent.
        margins_[i]->setRange(0, 45);
        // Values are set before the connect below, so filling the boxes does not call
        // settingsChanged; the orientation box is likewise connected only after its index is set.
        margins_[i]->setValue(values[i]);
        settings->addRow(QString::fromLatin1(names[i]), margins_[i]);
        connect(margins_[i], &QSpinBox::valueChanged, this, &ChartPreviewer::settingsChanged);
    }
    connect(orientation_, &QComboBox::currentIndexChanged, this, &ChartPreviewer::settingsChanged);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // An ActionRole button does not accept or reject the dialog, so printing leaves the preview
    // open; only Close, through rejected, ends it.
    QPushButton* printButton = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::ActionRole);
    printButton->setObjectName(QStringLiteral("print"));
    connect(printButton, &QPushButton::clicked, this, &ChartPreviewer::print);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addLayout(settings);
    side->addStretch();
    side->addWidget(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(page_, 1);
    layout->addLayout(side);
    resize(900, 650);
}

ChartPreviewer::~ChartPreviewer() = default;

// Writes every control back at once, whichever one changed. The chart's margins are changed at
// that moment, not when the dialog closes. Index 0 is portrait and any other index landscape.
void ChartPreviewer::settingsChanged() {
    printer_->setPageOrientation(orientation_->currentIndex() == 0 ? QPageLayout::Portrait
                                                                   : QPageLayout::Landscape);
    chart_.setPrintMargins(
        {margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value()});
    page_->update();
}

QImage ChartPreviewer::pageImage(int width) const {
    const QSizeF paper = printer_->pageLayout().fullRectPoints().size();
    const int w = std::max(1, width);
    // Height follows the paper's aspect ratio. Example: 380 wide on paper of 842 by 595 points
    // gives 380 × 595 / 842 = 268 rows.
    QImage image(w, std::max(1, int(w * paper.height() / paper.width())), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Paper is measured in points, 72 to the inch, so w pixels across paper.width points gives
    // 72·w/paper.width pixels per inch; 380 across 842 points is about 32.5.
    const double pixelsPerInch = 72.0 * w / paper.width();
    renderPage(chart_, painter, QRectF(QPointF(0, 0), QSizeF(image.size())), pixelsPerInch);
    return image;
}

// Connected to the Print button's clicked signal, where the returned result is dropped.
bool ChartPreviewer::print() {
    return printWithSetup(chart_, *printer_);
}

} // namespace chart
