/*
 * Edits a working copy of the report's groups in a list beside a form: each list row shows "name:
 * break", and choosing a row loads that group into the name box, the editable break box and three
 * check boxes. Edits in the form are written back into the copy by keepGroup, and showing_ stops
 * the form's own signals from doing this while showGroup is loading it. from_ runs in step with
 * groups_ through add, remove and move, and records each group's index at opening, or -1 for an
 * added group. Names are judged against the other groups when typing finishes, on Return and again
 * on OK. Break expressions are judged by the check on OK.
 */
#include "reports/designer/groups_dialog.h"

#include "platform/report/template.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace pelmo::reports {

GroupsDialog::GroupsDialog(const std::vector<report::Group>& groups, const QStringList& breakFields,
                           ExpressionEditor editor, QWidget* parent, ExpressionCheck check)
    : QDialog(parent), groups_(groups), editor_(std::move(editor)), check_(std::move(check)) {
    setObjectName(QStringLiteral("GroupsDialog"));
    setWindowTitle(QStringLiteral("Groups"));
    // At the start each group maps to its own index; addGroup appends -1, and removeGroup and
    // moveGroup keep from_ aligned with groups_.
    for (size_t i = 0; i < groups_.size(); ++i) from_.push_back(int(i));

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("GroupList"));
    auto* add = new QPushButton(QStringLiteral("&Add"), this);
    add->setObjectName(QStringLiteral("AddButton"));
    auto* remove = new QPushButton(QStringLiteral("&Remove"), this);
    remove->setObjectName(QStringLiteral("RemoveButton"));
    auto* up = new QPushButton(QStringLiteral("Move &Up"), this);
    up->setObjectName(QStringLiteral("UpButton"));
    auto* down = new QPushButton(QStringLiteral("Move &Down"), this);
    down->setObjectName(QStringLiteral("DownButton"));

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("NameEdit"));
    breakOn_ = new QComboBox(this);
    breakOn_->setObjectName(QStringLiteral("BreakOnBox"));
    // Editable, so a break can be any expression and is not limited to the offered fields.
    breakOn_->setEditable(true);
    breakOn_->addItems(breakFields);
    // A field typed whole stays as typed, not completed to a longer one ("Person" to "PersonKey").
    breakOn_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    breakEditor_ = new QPushButton(QStringLiteral("..."), this);
    breakEditor_->setObjectName(QStringLiteral("BreakExpressionButton"));
    breakEditor_->setToolTip(QStringLiteral("Write the break expression in the expression editor"));
    breakEditor_->setMaximumWidth(30);
    // The "..." button shows only when an editor was given; editBreakExpression also returns early
    // without one.
    breakEditor_->setVisible(bool(editor_));
    keepTogether_ = new QCheckBox(QStringLiteral("&Keep group together"), this);
    keepTogether_->setObjectName(QStringLiteral("KeepTogetherCheck"));
    newPage_ = new QCheckBox(QStringLiteral("Start a &new page"), this);
    newPage_->setObjectName(QStringLiteral("NewPageCheck"));
    reprintHeader_ = new QCheckBox(QStringLiteral("Re&print the header on the next page"), this);
    reprintHeader_->setObjectName(QStringLiteral("ReprintHeaderCheck"));

    // A new group breaks on the first offered field; with no fields offered, itemText(0) is empty
    // and the new group breaks on nothing until one is typed.
    connect(add, &QPushButton::clicked, this, [this] { addGroup(breakOn_->itemText(0)); });
    connect(remove, &QPushButton::clicked, this, [this] { removeGroup(list_->currentRow()); });
    connect(up, &QPushButton::clicked, this, [this] { moveGroup(list_->currentRow(), -1); });
    connect(down, &QPushButton::clicked, this, [this] { moveGroup(list_->currentRow(), 1); });
    connect(breakEditor_, &QPushButton::clicked, this,
            [this] { pelmo::ui::runGuarded([&] { editBreakExpression(); }); });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { showGroup(); });
    connect(name_, &QLineEdit::editingFinished, this, [this] { pelmo::ui::runGuarded([&] { keepName(); }); });
    // The filter sees Return in the name box before the dialog's default button does.
    name_->installEventFilter(this);
    // The break box is editable, so this fires on every keystroke; the break and its list row
    // follow the typing.
    connect(breakOn_, &QComboBox::currentTextChanged, this, [this] { keepGroup(); });
    for (QCheckBox* box : {keepTogether_, newPage_, reprintHeader_})
        connect(box, &QCheckBox::toggled, this, [this] { keepGroup(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { pelmo::ui::runGuarded([&] { accept(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    for (QPushButton* b : {add, remove, up, down}) side->addWidget(b);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(side);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), name_);
    auto* breakRow = new QHBoxLayout;
    breakRow->addWidget(breakOn_, 1);
    breakRow->addWidget(breakEditor_);
    form->addRow(QStringLiteral("Break on:"), breakRow);
    form->addRow(keepTogether_);
    form->addRow(newPage_);
    form->addRow(reprintHeader_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // With no groups, row -1 leaves the whole form disabled.
    fillList(groups_.empty() ? -1 : 0);
}

// Rebuilds the rows from groups_ and then selects `current`. showGroup is also called directly:
// after the clear, setCurrentRow(-1) emits nothing, so the direct call is what disables the form
// when no group is left.
void GroupsDialog::fillList(int current) {
    showing_ = true;
    list_->clear();
    for (const report::Group& g : groups_) list_->addItem(QStringLiteral("%1: %2").arg(g.name, g.breakOn));
    showing_ = false;
    list_->setCurrentRow(current);
    showGroup();
}

void GroupsDialog::showGroup() {
    const int row = list_->currentRow();
    const bool has = row >= 0 && size_t(row) < groups_.size();
    // Every editor is disabled when no valid row is current.
    for (QWidget* w : std::initializer_list<QWidget*>{name_, breakOn_, breakEditor_, keepTogether_, newPage_,
                                                      reprintHeader_})
        w->setEnabled(has);
    if (!has) return;
    // setCurrentText and setChecked emit the signals connected to keepGroup; without showing_, a
    // half-loaded form would be written into the group.
    showing_ = true;
    const report::Group& g = groups_[size_t(row)];
    name_->setText(g.name);
    breakOn_->setCurrentText(g.breakOn);
    keepTogether_->setChecked(g.keepTogether);
    newPage_->setChecked(g.newPage);
    reprintHeader_->setChecked(g.reprintHeader);
    showing_ = false;
}

// Collects the name of every group except the one at `row`, and leaves the judgement to
// report::givenNameFault.
QString GroupsDialog::nameFault(int row, const QString& name, bool* taken) const {
    QStringList others;
    for (size_t i = 0; i < groups_.size(); ++i)
        if (int(i) != row) others << groups_[i].name;
    return report::givenNameFault(name, others, QStringLiteral("group"), taken);
}

void GroupsDialog::refuseName(const QString& name, const QString& fault, bool taken) {
    // `taken` chooses between the clash message and the general fault text.
    pelmo::ui::Dialogs::instance().error(
        taken ? QStringLiteral("The name \"%1\" cannot be used: another group has it.").arg(name)
              : QStringLiteral("The group's name cannot be used: %1.").arg(fault));
}

// Writes the whole form into the current group. It does nothing while showGroup is loading the
// form or when no row is valid.
void GroupsDialog::keepGroup() {
    const int row = list_->currentRow();
    if (showing_ || row < 0 || size_t(row) >= groups_.size()) return;
    report::Group& g = groups_[size_t(row)];
    // A name that breaks the rule is not taken: keepName says why.
    const QString name = name_->text().trimmed();
    // This runs on every break keystroke and box toggle, so the name box may hold a name that is
    // still being typed; only a name with no fault replaces the stored one.
    if (!name.isEmpty() && nameFault(row, name).isEmpty()) g.name = name;
    g.breakOn = breakOn_->currentText().trimmed();
    g.keepTogether = keepTogether_->isChecked();
    g.newPage = newPage_->isChecked();
    g.reprintHeader = reprintHeader_->isChecked();
    // The list row follows at once, as the name, ": " and the break text.
    list_->item(row)->setText(QStringLiteral("%1: %2").arg(g.name, g.breakOn));
}

bool GroupsDialog::keepName() {
    const int row = list_->currentRow();
    // With nothing to judge, the name counts as kept.
    if (showing_ || row < 0 || size_t(row) >= groups_.size()) return true;
    // Only a name the report can be read back with, its expressions read as a name and no other
    // group has (the report would find one of the two for the other), said at once.
    const QString wanted = name_->text().trimmed();
    bool taken = false;
    // An empty name and the group's unchanged name pass here. keepGroup ignores the empty one, and
    // an unchanged name from an older report is refused only at OK.
    if (const QString fault = nameFault(row, wanted, &taken);
        !wanted.isEmpty() && wanted != groups_[size_t(row)].name && !fault.isEmpty()) {
        // Shown before the message box takes the focus, so that the box finishes with the name kept.
        name_->setText(groups_[size_t(row)].name);
        refuseName(wanted, fault, taken);
        return false;
    }
    keepGroup();
    return true;
}

bool GroupsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == name_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Taken or refused here, before the box finishes: a refused name leaves the dialog open
            // with the name in force, where the key would otherwise go on to OK.
            bool kept = true;
            pelmo::ui::runGuarded([&] { kept = keepName(); });
            // Swallowing the key stops it from reaching the OK button; a kept name lets Return go
            // on as usual.
            if (!kept) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GroupsDialog::accept() {
    // A group named before the rule held is mended before the groups are taken.
    for (size_t i = 0; i < groups_.size(); ++i) {
        bool taken = false;
        if (const QString fault = nameFault(int(i), groups_[i].name, &taken); !fault.isEmpty()) {
            list_->setCurrentRow(int(i));
            refuseName(groups_[i].name, fault, taken);
            return;
        }
    }
    // Without a check, any break is taken; a failing expression is shown cut to its first 80
    // characters.
    if (check_)
        for (size_t i = 0; i < groups_.size(); ++i)
            if (const QString fault = check_(groups_[i].breakOn); !fault.isEmpty()) {
                list_->setCurrentRow(int(i));
                pelmo::ui::Dialogs::instance().error(QStringLiteral("The expression \"%1\" of the group %2 is wrong: %3.")
                                                         .arg(groups_[i].breakOn.left(80), groups_[i].name, fault));
                return;
            }
    QDialog::accept();
}

void GroupsDialog::addGroup(const QString& breakOn) {
    // Calculated fields start again at a group by its name, so no two groups share one.
    QString name;
    // Names are tried as Group1, Group2, ... and compared without case; for example, with Group1
    // and group2 present, the new group is Group3.
    for (int n = 1;; ++n) {
        name = QStringLiteral("Group%1").arg(n);
        bool taken = false;
        for (const report::Group& g : groups_) taken = taken || g.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!taken) break;
    }
    report::Group g;
    g.name = name;
    g.breakOn = breakOn;
    groups_.push_back(g);
    // -1 marks the group as new for from().
    from_.push_back(-1);
    fillList(int(groups_.size()) - 1);
}

void GroupsDialog::removeGroup(int row) {
    if (row < 0 || size_t(row) >= groups_.size()) return;
    // Only a group that existed at opening is asked about; its held components are listed as at
    // most ten names, for example 13 held gives 10 names and "and 3 more".
    if (const QStringList held =
            components_ && from_[size_t(row)] >= 0 ? components_(from_[size_t(row)]) : QStringList();
        !held.isEmpty()) {
        QStringList shown = held.mid(0, 10);
        if (held.size() > shown.size())
            shown << QStringLiteral("and %1 more").arg(held.size() - shown.size());
        if (!pelmo::ui::Dialogs::instance().yesNo(
                QStringLiteral(
                    "The header and footer of the group %1 hold %2: they are deleted with the group. "
                    "Do you want to remove the group?")
                    .arg(groups_[size_t(row)].name, shown.join(QStringLiteral(", ")))))
            return;
    }
    groups_.erase(groups_.begin() + row);
    from_.erase(from_.begin() + row);
    // Selects the row that took the removed group's place, or the new last row; with no groups
    // left this is -1.
    fillList(std::min(row, int(groups_.size()) - 1));
}

void GroupsDialog::moveGroup(int row, int step) {
    const int to = row + step;
    // step is -1 for up and 1 for down; a move past either end does nothing.
    if (row < 0 || to < 0 || size_t(row) >= groups_.size() || size_t(to) >= groups_.size()) return;
    std::swap(groups_[size_t(row)], groups_[size_t(to)]);
    std::swap(from_[size_t(row)], from_[size_t(to)]);
    fillList(to);
}

void GroupsDialog::editBreakExpression() {
    const int row = list_->currentRow();
    if (!editor_ || row < 0 || size_t(row) >= groups_.size()) return;
    // The editor opens on the box text as it stands, including typing not yet kept.
    std::optional<QString> text = editor_(breakOn_->currentText().trimmed());
    if (!text) return;
    // The box holds one line: a line break of the editor's is a blank to the expression.
    text->replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // setCurrentText emits currentTextChanged, so keepGroup stores the edited break and the list
    // row follows.
    breakOn_->setCurrentText(text->trimmed());
}

} // namespace pelmo::reports
