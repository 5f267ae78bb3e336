/*
 * Compiles and tries out report expressions against the names the designer knows. DesignerNames
 * turns the pipelines' fields and the components into numbered slots that
 * report::Expression::compile resolves names to. DesignerValues answers those slots during
 * evaluation through the CurrentValue callback and gives components no value. The free
 * expressionFault only compiles, while the dialog's check compiles, evaluates and shows either the
 * value or the error, marking the character the error is at. accept reuses check, so OK refuses a
 * non-empty expression that does not compile.
 */
#include "reports/designer/expression_editor.h"

#include "platform/report/expression.h"
#include "platform/ui/guarded.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <algorithm>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pelmo::reports {

namespace {

// Item data role holding the text a double-click inserts; group headings and hook entries have
// none, so double-clicking them inserts nothing.
constexpr int InsertRole = Qt::UserRole;

// The names the designer knows, each a slot: the fields of its pipelines, then its components.
class DesignerNames : public report::ExpressionNames {
public:
    // Flattens the pipelines into one list in iteration order, and a field's slot is its index
    // there: with pipelines A{x,y} and B{z}, B.z is slot 2.
    DesignerNames(const PipelineFields& pipelines, const QStringList& components, const FieldKind& kind)
        : components_(components), kind_(kind) {
        for (const auto& [pipeline, fields] : pipelines)
            for (const QString& field : fields) fields_.push_back({pipeline, field});
    }
    // Unknown when no kind callback was given.
    report::ValueKind fieldKind(const QString& pipeline, const QString& field) const override {
        return kind_ ? kind_(pipeline, field) : report::ValueKind::Unknown;
    }
    // Linear, case-insensitive search; the first match wins if a name repeats, and -1 means the
    // name is unknown.
    int field(const QString& pipeline, const QString& field) const override {
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].first.compare(pipeline, Qt::CaseInsensitive) == 0 &&
                fields_[i].second.compare(field, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    // A component's slot is its index in the list given, matched case-insensitively; -1 when
    // absent.
    int component(const QString& name) const override {
        for (qsizetype i = 0; i < components_.size(); ++i)
            if (components_[i].compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
    // No bounds check: slot must be a value that field() returned.
    const std::pair<QString, QString>& fieldAt(int slot) const { return fields_[size_t(slot)]; }

private:
    std::vector<std::pair<QString, QString>> fields_;
    QStringList components_;
    // A reference, so the FieldKind passed in must outlive this object.
    const FieldKind& kind_;
};

// The current rows' values; a component has none until the report prints.
class DesignerValues : public report::ExpressionValues {
public:
    // Keeps references to names and current, so both must outlive this object; check builds all of
    // them within its own scope.
    DesignerValues(const DesignerNames& names, const ExpressionEditor::CurrentValue& current)
        : names_(names), current_(current) {}
    // Null when there is no callback; otherwise the slot is mapped back to its pipeline and field
    // names, which are then passed to the callback.
    QVariant field(int slot) const override {
        if (!current_) return {};
        const auto& [pipeline, field] = names_.fieldAt(slot);
        return current_(pipeline, field);
    }
    QVariant component(int) const override { return {}; }

private:
    const DesignerNames& names_;
    const ExpressionEditor::CurrentValue& current_;
};

// check's result starts with this on a compile error, which is how accept tells an error from a
// value.
const QString ErrorPrefix = QStringLiteral("Error: ");

// Formats a value for the Check label: invalid or null as null, strings in single quotes, booleans
// as words, doubles with up to 15 significant digits, and anything else by QVariant::toString.
QString shown(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QStringLiteral("null");
    if (value.typeId() == QMetaType::QString) return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

} // namespace

// Compiles against a temporary DesignerNames and returns the ExpressionError's text, or an empty
// string when the expression compiles; nothing is evaluated.
QString expressionFault(const QString& text, const PipelineFields& pipelines, const QStringList& components,
                        const FieldKind& kind) {
    const DesignerNames names(pipelines, components, kind);
    try {
        report::Expression::compile(text, names);
    } catch (const report::ExpressionError& e) {
        return e.text();
    }
    return {};
}

ExpressionEditor::ExpressionEditor(const QString& text, const PipelineFields& pipelines, const QStringList& components,
                                   const QStringList& hooks, CurrentValue currentValue, QWidget* parent)
    : QDialog(parent), pipelines_(pipelines), components_(components), currentValue_(std::move(currentValue)) {
    setObjectName(QStringLiteral("ExpressionEditor"));
    setWindowTitle(QStringLiteral("Expression"));
    edit_ = new QPlainTextEdit(text, this);
    edit_->setObjectName(QStringLiteral("ExpressionText"));
    edit_->setTabChangesFocus(true);

    auto* names = new QTreeWidget(this);
    names->setObjectName(QStringLiteral("NameTree"));
    names->setHeaderLabel(QStringLiteral("Double-click to insert"));
    const auto group = [&](const QString& caption) { return new QTreeWidgetItem(names, {caption}); };
    const auto leaf = [](QTreeWidgetItem* parent, const QString& caption, const QString& inserted) {
        auto* item = new QTreeWidgetItem(parent, {caption});
        item->setData(0, InsertRole, inserted);
    };
    QTreeWidgetItem* fields = group(QStringLiteral("Fields"));
    for (const auto& [pipeline, list] : pipelines_) {
        auto* p = new QTreeWidgetItem(fields, {pipeline});
        for (const QString& field : list)
            leaf(p, field, report::spelledName(pipeline) + QLatin1Char('.') + report::spelledName(field));
    }
    QTreeWidgetItem* parts = group(QStringLiteral("Components"));
    for (const QString& c : components_) leaf(parts, c, report::spelledName(c));
    QTreeWidgetItem* functions = group(QStringLiteral("Functions"));
    // Functions insert name(), and the double-click handler then moves the cursor back between the
    // parentheses.
    for (const QString& f : report::Expression::functionNames()) leaf(functions, f, f + QStringLiteral("()"));
    // Hooks are code of the program: a variable names one in its Hook box rather than in its
    // expression, so they are listed for reference and not put into the text.
    QTreeWidgetItem* hookItems = group(QStringLiteral("Hooks (chosen in the Hook box)"));
    for (const QString& h : hooks) new QTreeWidgetItem(hookItems, {h});
    fields->setExpanded(true);
    connect(names, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString text = item->data(0, InsertRole).toString();
        if (text.isEmpty()) return;
        insert(text);
        if (text.endsWith(QLatin1String("()"))) edit_->moveCursor(QTextCursor::PreviousCharacter);
    });

    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("CheckResult"));
    result_->setWordWrap(true);
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* checkButton = new QPushButton(QStringLiteral("&Check"), this);
    checkButton->setObjectName(QStringLiteral("CheckButton"));
    connect(checkButton, &QPushButton::clicked, this, [this] { pelmo::ui::runGuarded([&] { check(); }); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through the overridden accept inside runGuarded rather than straight to
    // QDialog::accept, so the text is checked first.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { pelmo::ui::runGuarded([&] { accept(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(edit_, 1);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(checkButton);
    checkRow->addWidget(result_, 1);
    left->addLayout(checkRow);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 3);
    top->addWidget(names, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    resize(720, 420);
}

QString ExpressionEditor::text() const {
    return edit_->toPlainText();
}

void ExpressionEditor::setText(const QString& text) {
    edit_->setPlainText(text);
}

void ExpressionEditor::insert(const QString& text) {
    edit_->insertPlainText(text);
    edit_->setFocus();
}

void ExpressionEditor::accept() {
    // OK checks as Check does and keeps the editor open on an error, shown where it is; an empty
    // text takes the expression away.
    if (!text().trimmed().isEmpty() && check().startsWith(ErrorPrefix)) return;
    QDialog::accept();
}

QString ExpressionEditor::check() {
    const DesignerNames names(pipelines_, components_, fieldKind_);
    QString said;
    try {
        const report::Expression expression = report::Expression::compile(text(), names);
        const DesignerValues values(names, currentValue_);
        // Evaluates on the spot, so any field value comes from currentValue_ at the moment Check
        // or OK is pressed.
        said = QStringLiteral("Value: ") + shown(expression.evaluate(values));
    } catch (const report::ExpressionError& e) {
        said = ErrorPrefix + e.text();
        // The character the error is at, marked in the text.
        QTextCursor cursor(edit_->document());
        // e.position() is treated as one-based, and the clamp keeps the cursor inside the text:
        // position 1 on "a+" selects "a", position 10 selects "+", and an empty text leaves the
        // cursor at 0 with nothing selected.
        const int at = std::clamp(e.position() - 1, 0, std::max(0, int(text().size()) - 1));
        cursor.setPosition(at);
        if (at < text().size()) cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        edit_->setTextCursor(cursor);
    }
    // The label shows the same text check returns, so after a refused OK the user sees the reason.
    result_->setText(said);
    return said;
}

} // namespace pelmo::reports
