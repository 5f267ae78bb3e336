// TrackerFilesDialog, "Progress Tracker Import/Export ": the current person's tracker tables saved to
// tracker files and such files appended to them, a check box per table on each page.
#pragma once

#include "common/data_file_dialog.h"
#include "tracker/tracker_files.h"

#include <array>

class QCheckBox;

class TrackerFilesDialog : public pelmo::common::DataFileDialog {
    Q_OBJECT
public:
    TrackerFilesDialog(DataModule& dm, pelmo::tracker::GridViewOf viewOf, QWidget* parent = nullptr);
    ~TrackerFilesDialog() override;

private:
    void exportFile() override; // "&Save"
    void importFile() override; // "&Load"

    DataModule& dm_;
    pelmo::tracker::GridViewOf viewOf_;
    std::array<QCheckBox*, pelmo::tracker::TrackerFileCount> exportBoxes_{};
    std::array<QCheckBox*, pelmo::tracker::TrackerFileCount> importBoxes_{};
    QString folder_; // where the save dialog starts: where it last was
};
