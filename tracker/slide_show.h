#pragma once
// SlideShowWindow: the pictures of the Pictures table one at a time, on black, full screen or in a
// bordered window, moved on by a timer or by the keys F1 to F4.
#include <QDialog>
#include <QImage>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TDataModule2;

namespace pelmo::ui {
class WindowState;
}

class SlideShowWindow : public QDialog {
    Q_OBJECT
public:
    // `runInWindow`: bordered, and its placement kept in "pm146slideshow.ini"; otherwise full screen
    // without border, and no placement is ever stored or restored.
    SlideShowWindow(TDataModule2& dm, bool runInWindow, QWidget* parent = nullptr);
    ~SlideShowWindow() override;

    void setBarVisible(bool visible);
    void setStretch(bool stretch);
    // The automatic show: Timer1 moves on every `milliseconds`. Without it the show waits for the keys.
    void advanceEvery(int milliseconds);

    void First1Click();
    void Previous1Click();
    void Next1Click();
    void Last1Click();
    void Timer1Timer();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture(const QVariant& value);
    void redraw();

    TDataModule2& dm_;
    pelmo::ui::WindowState* FormPlacement1 = nullptr;
    QWidget* Panel1;
    QLabel* cxDBImage1;
    QMenu* PopupMenu1;
    QTimer* Timer1;
    QImage image_;
    bool stretch_ = false;
};
