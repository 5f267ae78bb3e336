#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace pelmo::ui {
class WindowState;
}

// The user's list of web addresses ("Save your WWW weblinks here."), kept with the window's placement in
// "pm146ExTable.ini"; a starter set of nutrition sites is shown until the list has been stored once.
class WebLinksDialog : public QDialog {
    Q_OBJECT
public:
    explicit WebLinksDialog(QWidget* parent = nullptr);

    // The list shown before the user's own list has been stored.
    static QStringList starterLinks();

    void linkPicked(QListWidgetItem* item);
    void openPickedLink(QListWidgetItem* item);
    void addLink();
    void deleteLink();
    void openLink();
    void closeLinks();

private:
    // Private: the tests find them by object name.
    QListWidget* linkList;
    QLabel* urlLabel;
    QLineEdit* urlEdit;
    QPushButton* addButton;    // "&Add"
    QPushButton* deleteButton; // "&Delete"
    QPushButton* goButton;     // "&Go To Link"
    QPushButton* closeButton;  // "&Close"
    pelmo::ui::WindowState* placement;
};

namespace pelmo::common {

// The main window's "&Web Links" and "WWW &Links": the web links window, modal.
void ShowWebLinks(QWidget* parent = nullptr);

} // namespace pelmo::common
