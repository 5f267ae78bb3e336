#pragma once
// TFormExportPeople "Import Export People ": writes the current person's PersonDB row to a people
// file and adds the person of a people file.
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class TDataModule2;

namespace memdata {
class MemTable;
}
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::people {

// A people file is the table image of one PersonDB row, every column as stored. These run the
// dialog's two buttons over the data module and the dialog's in-memory table.

// "&Save": proposes "<person> <yyyy-mmm-dd>.bin" in the program folder's "People_Exports" (made when
// missing), asks for the file and writes the current person to it. The file written, or "" when
// cancelled or failed (each failure said).
QString savePeopleFile(TDataModule2& data, memdata::MemTable& dxMemPeople,
                       const QDate& today = QDate::currentDate());

// "&Load": asks for a people file and, after a question, adds its person as a new person, who
// becomes current. The file is read whole and checked first. The name passes the People window's
// name rules; a reserved or taken one gets a time stamp. True when a person was added.
bool loadPeopleFile(TDataModule2& data, memdata::MemTable& dxMemPeople,
                    const QDateTime& now = QDateTime::currentDateTime());

} // namespace pelmo::people

// The layout both person file dialogs share: an export page for the current person ("&Save",
// "&Help", "&Close" as cxButton1 to cxButton3) and an import page ("&Load", "&Help", "&Close" as
// cxButton4 to cxButton6), each with a heading and an explanation. Both "&Close" close it.
class PersonFileDialog : public QDialog {
    Q_OBJECT
public:
    QTabWidget* cxPageControl1;
    QWidget* cxTabSheet1; // export
    QWidget* cxTabSheet2; // import
    QLabel* Label2;       // the current person
    QPushButton* cxButton1; // "&Save"
    QPushButton* cxButton2; // "&Help"
    QPushButton* cxButton3; // "&Close"
    QPushButton* cxButton4; // "&Load"
    QPushButton* cxButton5; // "&Help"
    QPushButton* cxButton6; // "&Close"
    pelmo::ui::WindowState* FormStorage1;

    // "&Save", either "&Help" and "&Load": the dialog's own commands.
    virtual void cxButton1Click() = 0;
    virtual void cxButton2Click() = 0;
    virtual void cxButton4Click() = 0;

protected:
    struct Pages {
        QString objectName, caption, iniFile;
        QString exportHeading, exportText, saveHint;
        QString importHeading, importText;
    };
    PersonFileDialog(QWidget* parent, const Pages& pages);
    // Below the export page's explanation.
    void addToExportPage(QWidget* widget);
    // Restores the placement, names the current person and offers the export page only with one.
    void showPages();

private:
    QString iniFile_;
};

class TFormExportPeople : public PersonFileDialog {
    Q_OBJECT
public:
    explicit TFormExportPeople(QWidget* parent = nullptr);
    ~TFormExportPeople() override;

    std::unique_ptr<memdata::MemTable> dxMemPeople; // FormStorage1: "pm146ExPeople.ini"

    void FormCreate();
    void cxButton1Click() override;
    void cxButton2Click() override;
    void cxButton4Click() override;
};
