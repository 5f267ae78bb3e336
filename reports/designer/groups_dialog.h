// GroupsDialog "Groups": the report's groups, outer first: added, removed and put in order, each
// with what it breaks on (a field or any expression, written in the expression editor), keep
// together, new page and the header repeated on the next page.
#pragma once

#include "platform/report/report_def.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pelmo::reports {

class GroupsDialog : public QDialog {
    Q_OBJECT
public:
    // What "..." beside the break box opens on the break expression: nullopt when cancelled.
    using ExpressionEditor = std::function<std::optional<QString>(const QString&)>;
    // Why a break expression cannot be used; empty when it can.
    using ExpressionCheck = std::function<QString(const QString&)>;
    // The components in the header and footer of a group, by its index when the dialog opened.
    using GroupComponents = std::function<QStringList(int)>;

    // `breakFields`: what a group may break on ("Pipeline.Field"), offered in the break box.
    GroupsDialog(const std::vector<report::Group>& groups, const QStringList& breakFields,
                 ExpressionEditor editor = {}, QWidget* parent = nullptr, ExpressionCheck check = {});

    const std::vector<report::Group>& groups() const { return groups_; }
    // For each group, the index it had when the dialog opened; -1 for a new one.
    const std::vector<int>& from() const { return from_; }

    // Remove asks first when a group's header or footer holds components, which go with it.
    void setGroupComponents(GroupComponents components) { components_ = std::move(components); }

    void addGroup(const QString& breakOn);
    void removeGroup(int row);
    void moveGroup(int row, int step);
    // The expression editor on the current group's break expression.
    void editBreakExpression();
    // Refuses, saying why, while a group has a name reports cannot be read back with, or breaks on
    // an expression the check refuses.
    void accept() override;

private:
    void fillList(int current);
    void showGroup();
    void keepGroup();
    // The name typed, or why it cannot be used; false when refused.
    bool keepName();
    // Why the group at `row` cannot be named `name`: the rule every place that names things
    // follows, among the other groups.
    QString nameFault(int row, const QString& name, bool* taken = nullptr) const;
    // The refusal of a name, said; the message box may take the focus from the name box.
    void refuseName(const QString& name, const QString& fault, bool taken);
    // Return in the name box finishes the name: one refused is not taken as OK as well.
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<report::Group> groups_;
    std::vector<int> from_;
    bool showing_ = false;
    QListWidget* list_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* breakOn_ = nullptr;
    QPushButton* breakEditor_ = nullptr;
    ExpressionEditor editor_;
    ExpressionCheck check_;
    GroupComponents components_;
    QCheckBox* keepTogether_ = nullptr;
    QCheckBox* newPage_ = nullptr;
    QCheckBox* reprintHeader_ = nullptr;
};

} // namespace pelmo::reports
