// MeasurementFrame ("Frame41"): the measurement entry frame of the People window and the Progress Tracker, with
// the body picture that marks where the focused measurement is taken.
#pragma once

#include "datamodule/window_hooks.h"

#include <QFrame>
#include <QImage>
#include <array>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelmo::ui {
class NullableSpinBox;
}

namespace pelmo::tracker {

class MeasurementFrame : public QFrame {
    Q_OBJECT
public:
    explicit MeasurementFrame(QWidget* parent = nullptr);

    // What the hosting window reads and handles: the date box `cxDateEdit10` and its label `Label48`,
    // the boxes, the notes `cxTextEdit9` and "&Add This Entry" (`cxButton35`), whose click is the host's.
    QDateEdit* dateEdit() const { return dateEdit_; }
    QLabel* dateLabel() const { return dateLabel_; }
    QLineEdit* notesEdit() const { return notes_; }
    QPushButton* addButton() const { return addButton_; }
    ui::NullableSpinBox* box(hooks::MeasurementBox box) const { return boxes_[size_t(box)]; }
    double value(hooks::MeasurementBox box) const;
    // What the box holds; none when the user left it empty.
    std::optional<double> entry(hooks::MeasurementBox box) const;

    // The picture `Image1` shows now, marks included.
    QImage shownPicture() const { return shown_; }

    // `Image1` takes the clean picture of `Image5` (male) or of `Image6` (anyone else).
    void ShowBodyPicture(bool male);
    // The current person: their body picture, each box's caption in their length unit, and their
    // newest measurements in the boxes.
    void showPerson(const hooks::PersonShown& person);

    // Handlers
    void markSite(hooks::MeasurementBox box); // marks the site and shows the tip
    void clearSite();                         // the clean picture, no tip
    void showHelp();                          // "&Help"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture(const QImage& picture);

    QDateEdit* dateEdit_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QPushButton* addButton_ = nullptr;
    std::array<ui::NullableSpinBox*, hooks::MeasurementBoxCount> boxes_{};
    std::array<QLabel*, hooks::MeasurementBoxCount> captions_{};
    QLabel* tipLabel = nullptr; // the tip
    QLabel* bodyPicture = nullptr;
    QLabel* manPicture = nullptr;   // the man, hidden
    QLabel* womanPicture = nullptr; // the woman, hidden
    QImage man_, woman_, shown_;
    bool male_ = false; // which picture bodyPicture shows
};

} // namespace pelmo::tracker
