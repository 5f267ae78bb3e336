/*
 * A dialog with one check box per tracker file kind on each of its two pages, built inside the
 * DataFileDialog frame. The Save and Load overrides turn the boxes into an array of flags indexed
 * like trackerFileKinds(), then hand the flags to exportTrackerFiles or importTrackerFiles
 * together with the data module and the grid view lookup. folder_ lives as long as the dialog, so
 * each save dialog starts in the folder of the last file saved, even across several clicks of
 * Save.
 */
#include "tracker/tracker_files_dialog.h"

#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace pelmo::tracker;

namespace {

// The boxes of the two pages, in the order of the tracker file kinds.
constexpr const char* exportNames[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5",
                                       "CheckBox6", "CheckBox7", "CheckBox8", "CheckBox17"};
// Each names array must hold exactly TrackerFileCount entries, because boxes() takes a reference
// to an array of that size and the compiler rejects any other length.
constexpr const char* importNames[] = {"CheckBox9",  "CheckBox10", "CheckBox11", "CheckBox12", "CheckBox13",
                                       "CheckBox14", "CheckBox15", "CheckBox16", "CheckBox18"};

// Lays the boxes out in columns of five: box i goes to row i % 5, column i / 5. The nine boxes
// therefore fill a first column of five and a second of four; kind 7, for example, lands at row 2,
// column 1. Each pointer is stored in `into` at the kind's index, and the group is the box's Qt
// parent.
QGroupBox* boxes(const char* name, const QString& caption, const char* const (&names)[TrackerFileCount],
                 std::array<QCheckBox*, TrackerFileCount>& into, QWidget* parent) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < TrackerFileCount; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(trackerFileKinds()[size_t(i)].caption), group);
        box->setObjectName(QString::fromLatin1(names[i]));
        grid->addWidget(box, i % 5, i / 5);
        into[size_t(i)] = box;
    }
    return group;
}

// Reads every box, so it must only run after the constructor has filled the array; the flag at
// index i is the check state of the box for trackerFileKinds()[i].
std::array<bool, TrackerFileCount> checked(const std::array<QCheckBox*, TrackerFileCount>& boxes) {
    std::array<bool, TrackerFileCount> on{};
    for (size_t i = 0; i < boxes.size(); ++i)
        on[i] = boxes[i]->isChecked();
    return on;
}

} // namespace

TrackerFilesDialog::TrackerFilesDialog(DataModule& dm, GridViewOf viewOf, QWidget* parent)
    : DataFileDialog(
          parent,
          {.objectName = QStringLiteral("FormImpExp"),
           .caption = QStringLiteral("Progress Tracker Import/Export "),
           .iniFile = QStringLiteral("pm146ExpProTrck.ini"),
           .helpTopic = QStringLiteral("ProgressTrackerImportExport"),
           .size = {520, 420},
           .exportPage = {.tab = QStringLiteral("&Export (Save To File)"),
                          .heading = QStringLiteral("Save To File"),
                          .text = pelmo::ui::Dialogs::displayText(QStringLiteral(
                              "This is where you can export\r\n(save to file) all your Progress\r\nTracker "
                              "tables. Then, you can\r\nemail the files to your other PC\r\nor someone "
                              "else and they can\r\nload them in...")),
                          .hint =
                              QStringLiteral("Save the Tables you've selected in the check boxes to files."),
                          .headingName = QStringLiteral("Label3"),
                          .textName = QStringLiteral("Label2")},
           .importPage = {.tab = QStringLiteral("&Import (Load From File)"),
                          .heading = QStringLiteral("Load From File"),
                          .text = pelmo::ui::Dialogs::displayText(QStringLiteral(
                              "This is where you can load Progress Tracker Export files...\r\nAll records "
                              "will be appended. ")),
                          .headingName = QStringLiteral("Label4"),
                          .textName = QStringLiteral("Label1")}}),
      dm_(dm), viewOf_(std::move(viewOf)) {
    // The export page's group goes through the base class's placement below the export text, while
    // the import page's group is inserted by hand below.
    addBelowExportText(boxes("GroupBox1", QStringLiteral("Select which files to save here"), exportNames,
                             exportBoxes_, exportPage()));
    // The import page's boxes go below its explanation, as the export page's do.
    QWidget* importPage = findChild<QWidget*>(QStringLiteral("cxTabSheet2"));
    // Relies on the "cxTabSheet2" child existing and having a QVBoxLayout. Index 2 places the
    // group after the layout's first two items, which the comment above calls the page's
    // explanation.
    auto* importLayout = static_cast<QVBoxLayout*>(importPage->layout());
    importLayout->insertWidget(2, boxes("GroupBox2", QStringLiteral("Select which files to load here"), importNames,
                                        importBoxes_, importPage));
}

TrackerFilesDialog::~TrackerFilesDialog() = default;

void TrackerFilesDialog::exportFile() {
    // folder_ is passed by reference, so exportTrackerFiles can leave the last saved file's folder
    // in it for the next export.
    exportTrackerFiles(dm_, checked(exportBoxes_), folder_, viewOf_);
}

void TrackerFilesDialog::importFile() {
    // Kinds are loaded in order, and a failure stops the import there; any table loaded before the
    // failure keeps its appended rows.
    importTrackerFiles(dm_, checked(importBoxes_), viewOf_);
}
