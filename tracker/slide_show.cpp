/*
 * A dialog that shows the Pictures rows one at a time on black, with the current row's date and
 * comment in a bar above. The grid::FieldLink binding passes the Picture field's value to
 * showPicture, which decodes it into image_; redraw then puts image_ on the label, either at its
 * own size or fitted into the label when stretch_ is set. The show moves through dm_.Pictures in
 * four ways: keys F1 to F4, the right-click menu, advanceTimer calling advance, or calls to the
 * show methods. A left click or any other key rejects the dialog. Only the bordered mode keeps its
 * placement in an ini file.
 */
#include "tracker/slide_show.h"

#include "datamodule/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/grid/field_link.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

using pelmo::ui::guarded;

namespace {

// Names the label, makes its font bold and its text white, and returns the same label so it can
// wrap a constructor call inside addWidget.
QLabel* whiteBold(QLabel* label, const char* name) {
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    return label;
}

} // namespace

SlideShowWindow::SlideShowWindow(DataModule& dm, bool runInWindow, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormSlideShow"));
    setWindowTitle(QStringLiteral("Slide Show"));
    // Without a border the show covers the whole screen, also where no window manager maximises.
    if (!runInWindow) setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The starting size; the window state set below then maximises the window or makes it full
    // screen.
    resize(800, 600);
    // The whole screen also where no window manager applies the full-screen state.
    if (!runInWindow) setGeometry((parent ? parent->screen() : QGuiApplication::primaryScreen())->geometry());
    setWindowState(runInWindow ? Qt::WindowMaximized : Qt::WindowFullScreen);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    // The date text, the comment text and the picture binding all read this one data source, so
    // all three follow the same current row.
    db::DataSource* source = &dm_.Pictures_DS;
    dateBar = new QWidget(this);
    dateBar->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(dateBar);
    bar->addWidget(whiteBold(new grid::DBText(source, pelmo::col::Date, dateBar), "cxDBLabel1"));
    bar->addWidget(whiteBold(new grid::DBText(source, QStringLiteral("Comment"), dateBar), "cxDBLabel2"), 1);

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("cxDBImage1"));
    picture->setAlignment(Qt::AlignCenter);
    // A QLabel with a pixmap normally asks for at least the pixmap's size; the 1×1 minimum lets
    // the label follow the window instead, so a stretched picture can also get smaller.
    picture->setMinimumSize(1, 1);
    picture->setFocusPolicy(Qt::StrongFocus);
    // The filter catches the label's left clicks, which end the show, and its resizes, which
    // redraw a stretched picture.
    picture->installEventFilter(this);
    setFocusProxy(picture);
    grid::FieldLink::bind(picture, source, QStringLiteral("Picture"),
                          [this](const QVariant& value) { showPicture(value); });

    moveMenu = new QMenu(this);
    moveMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The keys are only shown in the menu; keyPressEvent reads them.
    const auto move = [this](const char* name, const char* caption, Qt::Key key,
                             void (SlideShowWindow::*run)()) {
        return pelmo::ui::withMenuShortcut(
            pelmo::ui::command(QLatin1String(name), QLatin1String(caption), [this, run] { (this->*run)(); }),
            QKeySequence(key));
    };
    pelmo::ui::addEntries(this, moveMenu,
                          {
                              move("First1", "First", Qt::Key_F1, &SlideShowWindow::showFirst),
                              move("Previous1", "Previous", Qt::Key_F2, &SlideShowWindow::showPrevious),
                              move("Next1", "Next", Qt::Key_F3, &SlideShowWindow::showNext),
                              move("Last1", "Last", Qt::Key_F4, &SlideShowWindow::showLast),
                          });
    // Only a right click opens the menu, because the event filter takes every left click first.
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { moveMenu->popup(picture->mapToGlobal(at)); });

    advanceTimer = new QTimer(this);
    advanceTimer->setObjectName(QStringLiteral("Timer1"));
    // Each tick moves one row through advance.
    connect(advanceTimer, &QTimer::timeout, this, guarded(this, &SlideShowWindow::advance));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dateBar);
    layout->addWidget(picture, 1);

    if (runInWindow) {
        // Restored as the window shows; a file that cannot be read says
        // "Error while loading ini file: pm146slideshow.ini" and the show runs without it.
        placement = new pelmo::ui::WindowState(this);
        placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146slideshow.ini")));
        placement->setActive(true);
    }
}

SlideShowWindow::~SlideShowWindow() = default;

// QTimer::start restarts a running timer, so a second call replaces the interval.
void SlideShowWindow::advanceEvery(int milliseconds) {
    advanceTimer->start(milliseconds);
}

void SlideShowWindow::setBarVisible(bool visible) {
    dateBar->setVisible(visible);
}

// Redraws at once so the new setting shows on the current picture.
void SlideShowWindow::setStretch(bool stretch) {
    stretch_ = stretch;
    redraw();
}

void SlideShowWindow::showFirst() {
    dm_.Pictures.first();
}

void SlideShowWindow::showPrevious() {
    dm_.Pictures.prior();
}

void SlideShowWindow::showNext() {
    dm_.Pictures.next();
}

void SlideShowWindow::showLast() {
    dm_.Pictures.last();
}

void SlideShowWindow::advance() {
    // At the last picture one tick only marks the end, so the last picture stays for two intervals.
    if (dm_.Pictures.eof())
        dm_.Pictures.first();
    else
        dm_.Pictures.next();
}

// The same four moves as the menu entries; keys the label does not use reach the dialog here.
void SlideShowWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1:
        pelmo::ui::runGuarded([this] { showFirst(); });
        return;
    case Qt::Key_F2:
        pelmo::ui::runGuarded([this] { showPrevious(); });
        return;
    case Qt::Key_F3:
        pelmo::ui::runGuarded([this] { showNext(); });
        return;
    case Qt::Key_F4:
        pelmo::ui::runGuarded([this] { showLast(); });
        return;
    default: reject(); // any other key ends the show, Shift alone too
    }
}

bool SlideShowWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picture) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            reject();
            return true;
        }
        // A resize still goes on to the base filter; only the left click is consumed.
        if (event->type() == QEvent::Resize) redraw();
    }
    return QDialog::eventFilter(watched, event);
}

void SlideShowWindow::showPicture(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    // A picture that does not decode shows as black.
    image_ = bytes.isEmpty() ? QImage() : imaging::decodeJpeg(bytes).image;
    // An empty value gives a null image, which redraw turns into a cleared label on the black
    // background.
    redraw();
}

// With stretch_ the picture fits the label and keeps its proportions, e.g. 1600×1200 in an 800×500
// label becomes about 667×500; without it the picture stays at its own size, centred.
void SlideShowWindow::redraw() {
    if (image_.isNull()) {
        picture->clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image_);
    picture->setPixmap(
        stretch_ ? pixmap.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : pixmap);
}
