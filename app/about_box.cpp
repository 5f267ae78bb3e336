/*
 * Draws the program's picture and shows it in a small white box that also serves as the start-up
 * splash. The constructor fills the fixed-size box with one label, which scales picture() to fit.
 * makeSplash turns the box borderless, centres it and paints it at once, then watches every
 * object's events. eventFilter hides the box when the first ordinary window appears.
 */
#include "app/about_box.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // The client area holds the picture; the box keeps its size.
    setFixedSize(116, 97);

    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("Image1"));
    pictureLabel->setScaledContents(true);
    // The picture is drawn at 122 pixels, and the label scales it down to the box's client area.
    pictureLabel->setPixmap(picture(122));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pictureLabel);
}

void AboutDialog::makeSplash() {
    // Changing a window's flags hides it, so the flags are set before show().
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    show();
    // repaint() paints now, and processEvents lets the box reach the screen before any event loop
    // runs, while user input stays queued.
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // From here until the filter is removed, every object's events pass through eventFilter.
    qApp->installEventFilter(this);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() &&
            !(widget->windowType() == Qt::ToolTip || widget->windowType() == Qt::Popup)) {
            // Tool tips and popups do not count. Removing the filter first means the box hides
            // only once. The event is still passed on.
            qApp->removeEventFilter(this);
            hide();
        }
    }
    return QDialog::eventFilter(watched, event);
}

QPixmap AboutDialog::picture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A bowl under a leaf, in the window's teal.
    const qreal s = size;
    // Every coordinate is a fraction of size. At 122 the text is int(15.86) = 15 pixels high, and
    // the stem pen is about 2 pixels wide.
    QLinearGradient bowlColour(0, s * 0.5, 0, s);
    bowlColour.setColorAt(0, QColor(0, 160, 160));
    bowlColour.setColorAt(1, QColor(0, 96, 96));
    QPainterPath bowl;
    bowl.moveTo(s * 0.1, s * 0.52);
    bowl.lineTo(s * 0.9, s * 0.52);
    bowl.cubicTo(s * 0.88, s * 0.85, s * 0.65, s * 0.92, s * 0.5, s * 0.92);
    bowl.cubicTo(s * 0.35, s * 0.92, s * 0.12, s * 0.85, s * 0.1, s * 0.52);
    painter.fillPath(bowl, bowlColour);
    QPainterPath leaf;
    leaf.moveTo(s * 0.5, s * 0.48);
    leaf.cubicTo(s * 0.3, s * 0.4, s * 0.35, s * 0.12, s * 0.72, s * 0.08);
    leaf.cubicTo(s * 0.74, s * 0.35, s * 0.62, s * 0.48, s * 0.5, s * 0.48);
    painter.fillPath(leaf, QColor(60, 170, 60));
    painter.setPen(QPen(QColor(30, 110, 30), s / 60));
    painter.drawLine(QPointF(s * 0.5, s * 0.48), QPointF(s * 0.66, s * 0.16));
    QFont font = painter.font();
    font.setPixelSize(int(s * 0.13));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, s * 0.6, s, s * 0.2), Qt::AlignCenter, QStringLiteral("14.6"));
    return pixmap;
}
