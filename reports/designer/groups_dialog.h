// GroupsDialog "Groups": the report's groups, outer first: added, removed and put in order, each
// with its break field, keep together, new page and the header repeated on the next page.
#pragma once

#include "platform/report/report_def.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace pelmo::reports {

class GroupsDialog : public QDialog {
    Q_OBJECT
public:
    // `breakFields`: what a group may break on ("Pipeline.Field"), offered in the break box.
    GroupsDialog(const std::vector<report::Group>& groups, const QStringList& breakFields, QWidget* parent = nullptr);

    const std::vector<report::Group>& groups() const { return groups_; }
    // For each group, the index it had when the dialog opened; -1 for a new one.
    const std::vector<int>& from() const { return from_; }

    void addGroup(const QString& breakOn);
    void removeGroup(int row);
    void moveGroup(int row, int step);

private:
    void fillList(int current);
    void showGroup();
    void keepGroup();

    std::vector<report::Group> groups_;
    std::vector<int> from_;
    bool showing_ = false;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* breakOn_ = nullptr;
    QCheckBox* keepTogether_ = nullptr;
    QCheckBox* newPage_ = nullptr;
    QCheckBox* reprintHeader_ = nullptr;
};

} // namespace pelmo::reports
