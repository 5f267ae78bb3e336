#pragma once
#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class DataModule;

namespace pelmo::ui {
class WindowState;
}

// "Select Person for adding Favorites to": picks whose favorites the Food Database's "Add to
// &Selected person's favorites" adds to. Created for each use and freed after it. "&Add" keeps the
// person box's text as the chosen person and closes.
class SelectPersonFavoritesDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectPersonFavoritesDialog(DataModule& data, QWidget* parent = nullptr);

    // Fills the person list and shows the current person.
    void fillPersonList();
    // A name picked from the list: that person becomes the current person.
    void pickPerson();
    void addForPerson();
    // The person box's text as "&Add" found it; none when the dialog closed otherwise.
    const std::optional<QString>& chosenPerson() const { return chosenPerson_; }
    void cancelPick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Private: the tests find them by object name.
    QLabel* personCaption;
    QComboBox* personBox;      // every person's name; free text too
    QPushButton* addButton;    // "&Add"
    QPushButton* cancelButton; // "&Cancel"
    pelmo::ui::WindowState* placement;
    DataModule& data_;
    std::optional<QString> chosenPerson_;
};
