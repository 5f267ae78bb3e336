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

SlideShowWindow::SlideShowWindow(TDataModule2& dm, bool runInWindow, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormSlideShow"));
    setWindowTitle(QStringLiteral("Slide Show"));
    // Without a border the show covers the whole screen, also where no window manager maximises.
    if (!runInWindow) setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(800, 600);
    // The whole screen also where no window manager applies the full-screen state.
    if (!runInWindow) setGeometry((parent ? parent->screen() : QGuiApplication::primaryScreen())->geometry());
    setWindowState(runInWindow ? Qt::WindowMaximized : Qt::WindowFullScreen);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    db::DataSource* source = &dm_.Pictures_DS;
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* bar = new QHBoxLayout(Panel1);
    bar->addWidget(whiteBold(new grid::DBText(source, pelmo::col::Date, Panel1), "cxDBLabel1"));
    bar->addWidget(whiteBold(new grid::DBText(source, QStringLiteral("Comment"), Panel1), "cxDBLabel2"), 1);

    cxDBImage1 = new QLabel(this);
    cxDBImage1->setObjectName(QStringLiteral("cxDBImage1"));
    cxDBImage1->setAlignment(Qt::AlignCenter);
    cxDBImage1->setMinimumSize(1, 1);
    cxDBImage1->setFocusPolicy(Qt::StrongFocus);
    cxDBImage1->installEventFilter(this);
    setFocusProxy(cxDBImage1);
    grid::FieldLink::bind(cxDBImage1, source, QStringLiteral("Picture"),
                          [this](const QVariant& value) { showPicture(value); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The keys are only shown in the menu; keyPressEvent reads them.
    const auto move = [this](const char* name, const char* caption, Qt::Key key,
                             void (SlideShowWindow::*run)()) {
        return pelmo::ui::withMenuShortcut(
            pelmo::ui::command(QLatin1String(name), QLatin1String(caption), [this, run] { (this->*run)(); }),
            QKeySequence(key));
    };
    pelmo::ui::addEntries(this, PopupMenu1,
                          {
                              move("First1", "First", Qt::Key_F1, &SlideShowWindow::First1Click),
                              move("Previous1", "Previous", Qt::Key_F2, &SlideShowWindow::Previous1Click),
                              move("Next1", "Next", Qt::Key_F3, &SlideShowWindow::Next1Click),
                              move("Last1", "Last", Qt::Key_F4, &SlideShowWindow::Last1Click),
                          });
    cxDBImage1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxDBImage1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(cxDBImage1->mapToGlobal(at)); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, guarded(this, &SlideShowWindow::Timer1Timer));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(cxDBImage1, 1);

    if (runInWindow) {
        // Restored as the window shows; a file that cannot be read says
        // "Error while loading ini file: pm146slideshow.ini" and the show runs without it.
        FormPlacement1 = new pelmo::ui::WindowState(this);
        FormPlacement1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146slideshow.ini")));
        FormPlacement1->setActive(true);
    }
}

SlideShowWindow::~SlideShowWindow() = default;

void SlideShowWindow::advanceEvery(int milliseconds) {
    Timer1->start(milliseconds);
}

void SlideShowWindow::setBarVisible(bool visible) {
    Panel1->setVisible(visible);
}

void SlideShowWindow::setStretch(bool stretch) {
    stretch_ = stretch;
    redraw();
}

void SlideShowWindow::First1Click() {
    dm_.Pictures.first();
}

void SlideShowWindow::Previous1Click() {
    dm_.Pictures.prior();
}

void SlideShowWindow::Next1Click() {
    dm_.Pictures.next();
}

void SlideShowWindow::Last1Click() {
    dm_.Pictures.last();
}

void SlideShowWindow::Timer1Timer() {
    // At the last picture one tick only marks the end, so the last picture stays for two intervals.
    if (dm_.Pictures.eof())
        dm_.Pictures.first();
    else
        dm_.Pictures.next();
}

void SlideShowWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1: pelmo::ui::runGuarded([this] { First1Click(); }); return;
    case Qt::Key_F2: pelmo::ui::runGuarded([this] { Previous1Click(); }); return;
    case Qt::Key_F3: pelmo::ui::runGuarded([this] { Next1Click(); }); return;
    case Qt::Key_F4: pelmo::ui::runGuarded([this] { Last1Click(); }); return;
    default: reject(); // any other key ends the show, Shift alone too
    }
}

bool SlideShowWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cxDBImage1) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            reject();
            return true;
        }
        if (event->type() == QEvent::Resize) redraw();
    }
    return QDialog::eventFilter(watched, event);
}

void SlideShowWindow::showPicture(const QVariant& value) {
    const QByteArray bytes = value.toByteArray();
    // A picture that does not decode shows as black.
    image_ = bytes.isEmpty() ? QImage() : imaging::decodeJpeg(bytes).image;
    redraw();
}

void SlideShowWindow::redraw() {
    if (image_.isNull()) {
        cxDBImage1->clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image_);
    cxDBImage1->setPixmap(stretch_ ? pixmap.scaled(cxDBImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   : pixmap);
}
