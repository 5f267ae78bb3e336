#pragma once
#include <QDialog>

class QLabel;

// The small picture shown while the program starts: the about box without its border.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Borderless, shown and painted at once (before the event loop runs).
    void makeSplash();

    // The program's picture, drawn rather than stored.
    static QPixmap picture(int size);

private:
    QLabel* pictureLabel; // fills the box
};
