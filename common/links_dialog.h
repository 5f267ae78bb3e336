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

    QListWidget* ListBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* cxButton1; // "&Add"
    QPushButton* cxButton2; // "&Delete"
    QPushButton* cxButton3; // "&Go To Link"
    QPushButton* cxButton4; // "&Close"
    pelmo::ui::WindowState* FormStorage1;

    void ListBox1Click(QListWidgetItem* item);
    void ListBox1DblClick(QListWidgetItem* item);
    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton4Click();
};

namespace pelmo::common {

// The main window's "&Web Links" and "WWW &Links": the web links window, modal.
void ShowWebLinks(QWidget* parent = nullptr);

} // namespace pelmo::common
