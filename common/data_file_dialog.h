#pragma once
// What every data-file dialog is made of: the kind of file (its folder and how the open and save
// dialogs offer it), the messages after a save or a load, the write that replaces a file only once
// the new one is whole, one transaction per load, and the dialog of an export page and an import page.
// The file's own bytes are its codec's (datamodule/files/), which shows nothing. app/day_file.cpp
// with datamodule/files/day_file.cpp is the whole of one such dialog.
#include <QDialog>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLayout;

namespace db {
class Connection;
}
namespace memdata {
class UnwritableText;
}

namespace pelmo::common {

// A kind of data file: the program folder's subfolder it is kept in, the filters of the save and
// the open dialog, and the extension a name typed without one gets.
struct DataFileKind {
    QString folder;
    QString saveFilter;
    QString openFilter;
    QString suffix;
};

// The save dialog in the kind's folder, made first when missing (a folder that cannot be made is
// said and nothing is asked), proposing `fileName` and asking before a file is replaced. The path
// chosen, or nothing.
std::optional<QString> askSaveFile(const DataFileKind& kind, const QString& title, const QString& fileName);
// The open dialog in the kind's folder, for one file or for several.
std::optional<QString> askOpenFile(const DataFileKind& kind, const QString& title);
std::optional<QStringList> askOpenFiles(const DataFileKind& kind, const QString& title);

// Writes `bytes` as the whole file through a temporary file that replaces the old one only once
// every byte is on disk: a failed write leaves the old file as it was. Throws db::Error.
void writeDataFile(const QString& path, const QByteArray& bytes);
// Data files carry Windows-1252 text: says once, naming the fields, that some characters of the
// images collected in `text` are written as "?" (nothing when every character fits), then writes.
void writeDataFile(const QString& path, const QByteArray& bytes, const memdata::UnwritableText& text);
// The saying alone, for a file written another way.
void sayUnwritableText(const memdata::UnwritableText& text, const QString& path);

// "<what> has been saved to <path>".
void saySaved(const QString& what, const QString& path);
// "Loading the file <path> is now complete".
void sayLoaded(const QString& path);

// Ends a load with the message to show; what the load added goes with its transaction.
struct LoadStop {
    QString message;
};

struct LoadResult {
    enum class Outcome {
        Committed,
        Stopped, // the load threw a LoadStop
        Failed,  // a db::Error, from the load or from the commit
    };
    Outcome outcome = Outcome::Committed;
    QString message; // the stop's or the error's
    bool inUse = false; // failed on a table that another program was writing to
    bool committed() const { return outcome == Outcome::Committed; }
};

// Runs `load` as one transaction on `connection` and commits it: everything the load added stays,
// or nothing does. Any other exception takes everything back too and goes on to the caller.
LoadResult loadAsOneTransaction(db::Connection& connection, const std::function<void()>& load);

// "\rNothing was imported.", to follow the message of a load that failed, once the transaction has
// taken everything back; "" while a failed commit still waits for the connection to do so.
QString nothingImported(const db::Connection& connection);

// What the export page of a kind whose file holds one item saves: the current item, the selected
// ones or all of them.
enum class ExportChoice { Current, Selected, All };
struct ExportChoiceTexts {
    QString current, selected, all; // the three choices' captions
    QString selectedList;           // what is said over the list of selected items
    QString allChosen;              // what is said when all are chosen
};

// A data-file dialog: an export page ("&Save", "&Help", "&Close") and an import page ("&Load", "&Help",
// "&Close") in one tab control. Each page has its heading, what the dialog shows there,
// its explanation and its buttons; both "&Help" open the dialog's help topic and both "&Close" close
// it. The placement is kept in the dialog's ini file in the program folder.
class DataFileDialog : public QDialog {
    Q_OBJECT
public:
    struct Page {
        QString tab = {};
        QString heading = {};
        QString text = {}; // the explanation
        QString hint = {}; // of "&Save" or "&Load"
        QString headingName = {}; // the heading's and the explanation's object names, when they have one
        QString textName = {};
    };
    struct Design {
        QString objectName;
        QString caption;
        QString iniFile;
        QString helpTopic;
        QSize size;
        Page exportPage;
        Page importPage;
    };

    ~DataFileDialog() override;

protected:
    DataFileDialog(QWidget* parent, const Design& design);

    // "&Save" and "&Load".
    virtual void exportFile() = 0;
    virtual void importFile() = 0;

    QWidget* exportPage() const;
    // Between the export page's heading and its explanation, in the order added.
    void addToExportPage(QWidget* widget, int stretch = 0);
    void addToExportPage(QLayout* layout);
    // Below the export page's explanation.
    void addBelowExportText(QWidget* widget);
    // Without anything to save only the import page is offered; the dialog opens on the first page offered.
    void offerExportPage(bool offered);

    // The export page's "Choices" group with its three buttons, the label saying what is chosen, the
    // current item and the list of selected ones. Added once, at the dialog's making.
    void addExportChoices(const ExportChoiceTexts& texts);
    // Shows `current` as the current item; with selected items, chooses them and lists them,
    // else chooses the current one.
    void showExportChoices(const QString& current, const QStringList& selected);
    ExportChoice exportChoice() const;

private:
    void showHelp(); // either "&Help"

    struct Widgets;
    const std::unique_ptr<Widgets> w_;
    const QString helpTopic_;
};

} // namespace pelmo::common
