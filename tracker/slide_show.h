#pragma once
// SlideShowWindow: the pictures of the Pictures table one at a time, on black, full screen or in a
// bordered window, moved on by a timer or by the keys F1 to F4.
#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class DataModule;

namespace pelmo::ui {
class WindowState;
}

class SlideShowWindow : public QDialog {
    Q_OBJECT
public:
    // `runInWindow`: bordered, and its placement kept in "pm146slideshow.ini"; otherwise full screen
    // without border, and no placement is ever stored or restored.
    SlideShowWindow(DataModule& dm, bool runInWindow, QWidget* parent = nullptr);
    ~SlideShowWindow() override;

    void setBarVisible(bool visible);
    void setStretch(bool stretch);
    // The automatic show: advanceTimer moves on every `milliseconds`. Without it the show waits for the keys.
    void advanceEvery(int milliseconds);

    void showFirst();
    void showPrevious();
    void showNext();
    void showLast();
    void advance();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture(const QVariant& value);
    void redraw();

    DataModule& dm_;
    pelmo::ui::WindowState* placement = nullptr;
    QWidget* dateBar;
    QLabel* picture;
    QMenu* moveMenu;
    QTimer* advanceTimer;
    QImage image_;
    bool stretch_ = false;
};
