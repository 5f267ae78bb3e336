#pragma once
#include <QFlags>
#include <QWidget>

class QToolButton;

namespace db {
class DataSource;
}

namespace grid {

// The navigator bar under a grid: the buttons a view allows, enabled by the data set's state.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 0x1,
        Prior = 0x2,
        Next = 0x4,
        Last = 0x8,
        Insert = 0x10,
        Delete = 0x20,
        Edit = 0x40,
        Post = 0x80,
        Cancel = 0x100,
        Refresh = 0x200,
        AllButtons = 0x3FF,
        // Shown only where a view asks for them.
        PriorPage = 0x400,
        NextPage = 0x800,
        SetBookmark = 0x1000,
        GotoBookmark = 0x2000,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    explicit Navigator(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    void setButtons(Buttons buttons);
    Buttons buttons() const { return buttons_; }
    // Ask before deleting ("Delete record?", OK/Cancel through the dialog service).
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    bool confirmDelete() const { return confirmDelete_; }
    // The rows PriorPage and NextPage move by.
    void setPageSize(int rows) { pageSize_ = rows > 0 ? rows : 1; }

    QToolButton* button(Button which) const;
    // Runs a button's action as a click does.
    void click(Button which);
    void updateButtons();

signals:
    // A failure of the data set (a post or delete refused); the owner shows it.
    void error(const QString& message);
    // A button's action has run (also when the data set refused it).
    void clicked(grid::Navigator::Button which);

private:
    db::DataSource* source_ = nullptr;
    Buttons buttons_ = AllButtons;
    bool confirmDelete_ = true;
    int pageSize_ = 10;
    // The row SetBookmark marked, while the data set it was marked in is the one shown.
    long long bookmark_ = -1;
    const void* bookmarkedIn_ = nullptr;
    std::vector<std::pair<Button, QToolButton*>> tools_;
};

} // namespace grid

Q_DECLARE_OPERATORS_FOR_FLAGS(grid::Navigator::Buttons)
