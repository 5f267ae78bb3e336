#pragma once
#include <QDialog>

class QLabel;

// The small picture shown while the program starts: the about box without its border.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // Borderless, shown and painted at once (before the event loop runs). As a splash it gives way
    // to the first other window shown meanwhile (a message about the data folder), which would
    // otherwise open behind it.
    void makeSplash();

    // The program's picture, drawn rather than stored.
    static QPixmap picture(int size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* pictureLabel; // fills the box
};
