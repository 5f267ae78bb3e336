// The parts the report setup dialogs are made of: the "Pick a date range " group and the person list.
#pragma once

#include "reports/report_setup.h"

#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QList>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;

namespace pelmo::ui {
class WindowState;
}

namespace pelmo::reports {

// `cxGroupBox1` "Pick a date range ": From (`cxDateEdit1`) and To (`cxDateEdit2`), each with a Today
// button, and each day written out beside it as "yyyy-mmm-dd, ddd" (`cxLabel4`, `cxLabel5`). A date
// box may be unset: it shows nothing and reads as a null date.
class RangeGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RangeGroup(QWidget* parent);

    QDate from() const;
    QDate to() const;
    void setFrom(const QDate& day);
    void setTo(const QDate& day);
    void setRange(const QDate& from, const QDate& to);
    // From today minus 7 days to today: the range of a person that has none of their own.
    void setLastWeek();
    // Both date boxes with their Today buttons.
    void setEditorsEnabled(bool enabled);
    // From and To both set, From not after To.
    bool isValidRange() const;

private:
    QDateEdit* addDateBox(int row, const char* name, const char* captionLabel, const char* caption,
                          const char* dayLabel);

    QDateEdit* fromBox_ = nullptr;
    QDateEdit* toBox_ = nullptr;
};

// What the report setup dialogs share: the intro `Label1`, the person to pick (`cxLabel1` over
// `cxComboBox1`), OK and Cancel, the placement file, the caller's presets and the person OK takes.
// A dialog makes its own widgets between the person and the buttons (`range_` among them) and
// hands them to finish().
class SetupDialog : public QDialog {
    Q_OBJECT
public:
    // Clears ReportAccepted, shows the dialog modally above `parent` with the request's caption and
    // dates, and says whether OK set ReportAccepted.
    bool ask(const SetupRequest& request, QWidget* parent);
    // The range to open with, instead of the person's own.
    void presetDates(const DaySpan& days);

protected:
    SetupDialog(ReportDataModule& dm, const QString& objectName, const QString& title, QWidget* parent);

    // Lays the dialog out with `body` between the person and the buttons, fills the people and
    // connects the person list, OK and Cancel; the placement is kept in `iniFile`, through the
    // storage returned, which the dialog may give more to keep.
    ui::WindowState* finish(const QList<QWidget*>& body, const QString& iniFile);
    // For a dialog that says nothing above the person.
    void hideIntro();

    void showEvent(QShowEvent* event) override;
    // As the dialog first shows: the range the person's rows give, unless the caller preset one.
    virtual void prepareRange() = 0;
    virtual void followPickedPerson() = 0;
    virtual void acceptSetup() = 0;

    // The person the list shows, made current in the people table; none when they are gone.
    std::optional<int> locatedPerson();
    // The opening range of a dialog whose range follows the person: the caller's preset as it is,
    // else what `fill` makes of the shown person's rows, else the last week after saying that the
    // person is gone (false then).
    bool openRangeFor(const std::function<void(int personKey)>& fill);
    // "Could not locate <shown name> in the people database."
    void sayNotLocated() const;
    void sayInvalidRange() const;
    // OK's person: the report follows them and is accepted. False, after saying so, when they are gone.
    bool acceptPerson();

    // The dialog's From/To dates (one per dialog), which the dialog lays out through `finish` and
    // the shared steps above fill.
    RangeGroup* newRange();
    // The key of the person the list shows; none when the list is empty.
    std::optional<int> shownPerson() const;

    ReportDataModule& dm_;

private:
    // Private: the tests find them by object name.
    QComboBox* people_ = nullptr;
    RangeGroup* range_ = nullptr;
    QLabel* intro_ = nullptr;
    QLabel* personCaption_ = nullptr;
};

// Fills `cxComboBox1` with the people to pick, each with its key, and shows the preselected one,
// without running the list's change handler.
void fillPeople(QComboBox& people, ReportDataModule& dm);
// The key of the person the list shows; none when the list is empty.
std::optional<int> shownPersonKey(const QComboBox& people);

} // namespace pelmo::reports
