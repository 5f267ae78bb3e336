#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace pelmo::ui {

// A push button named for its component, with its caption and hint. It is never a dialog's default
// button, so Enter in an edit box does not press it.
QPushButton* newButton(QWidget* parent, const QString& objectName, const QString& caption,
                       const QString& hint = {});
// A label named for its component, with its caption (none for a label the window fills).
QLabel* newLabel(QWidget* parent, const QString& objectName, const QString& caption = {});

// A page's heading: bold, a third larger than the page's text.
QLabel* heading(const QString& text, QWidget* parent);
// A label whose text wraps to the width it is given.
QLabel* wrappedText(const QString& text, QWidget* parent);
// A label whose text is broken into lines by hand is made wide enough for its widest line, up to
// three quarters of its screen or `room` pixels where that is less: a message box would otherwise
// wrap each line again at half the screen, leaving a word or two alone on a line.
void keepLinesWhole(QLabel& label, int room = -1);
// The buttons side by side from the left, the rest of the row empty.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

// Shows a dialog modally as `owner`'s: a window that stays on top would cover a dialog that
// belongs to another window, and the program would look frozen. The dialog's own parent returns
// when it closes. Returns QDialog::exec's result.
int execAbove(QDialog& dialog, QWidget* owner);

// Puts a window that is not yet shown centred over the window `owner` is or is part of (over its
// screen without one), moved and if need be shrunk so that it lies wholly on that screen's free
// area, title bar included. For windows the window manager would otherwise place anywhere, partly
// off the screen too.
void placeOver(QWidget& window, const QWidget* owner);

// While it lives, the windows given take no clicks, keys, wheel turns or close requests from the
// user, as under a modal dialog of theirs; every other window stays usable. Qt's modality cannot say
// this: a dialog modal to a window blocks the other windows that window owns as well.
class InputBlock : public QObject {
public:
    explicit InputBlock(std::initializer_list<QWidget*> windows);
    ~InputBlock() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> windows_;
};

// Shows a dialog as `owner`'s until it closes, `owner` taking no input meanwhile (InputBlock), and
// returns its result as exec would. The other windows stay usable: those the dialog opens for the user
// to fill it from, though they belong to `owner` as well.
int execBeside(QDialog& dialog, QWidget* owner);

// Makes a window at least as wide as its title and as tall as its layout needs at its width, after
// texts that wrap (a long food name) were set: a stored or first size would otherwise clip them.
void fitToContents(QWidget* window);

// Measures every layout in `window` again, those on hidden pages too, and gives the window the
// minimum size they need now. A text set on a hidden page reaches only the layout nearest to it;
// the rest is measured as the page is first shown, and the window would grow then.
void measureAllPages(QWidget* window);

} // namespace pelmo::ui
