/*
 * Edits a list of chart points in a three-column table, and the table's rows are the only store of
 * the points. setRow writes a point into a row and row() reads it back, so each side button reads
 * a row, changes the point and writes the whole row again. The colour is kept as a QColor in the
 * colour cell's user role; the cell's text only shows its name or "None". accept checks every kept
 * expression with the optional check before closing, and points() then returns the rows that have
 * a label or an expression.
 */
#include "reports/designer/chart_points_dialog.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pelmo::reports {

namespace {

// Column indexes, in the order of the header labels set in the constructor.
enum Column { LabelColumn, ExpressionColumn, ColourColumn };
// An invalid QColor in this role means the point has no colour of its own.
constexpr int ColourRole = Qt::UserRole;

} // namespace

ChartPointsDialog::ChartPointsDialog(const std::vector<report::ChartPointDef>& points, ExpressionEditor editor,
                                     ExpressionCheck check, QWidget* parent)
    : QDialog(parent), editor_(std::move(editor)), check_(std::move(check)) {
    setObjectName(QStringLiteral("ChartPointsDialog"));
    setWindowTitle(QStringLiteral("Chart Points"));
    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("PointTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Label"), QStringLiteral("Expression"), QStringLiteral("Colour")});
    table_->horizontalHeader()->setSectionResizeMode(ExpressionColumn, QHeaderView::Stretch);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const report::ChartPointDef& point : points) {
        table_->insertRow(table_->rowCount());
        setRow(table_->rowCount() - 1, point);
    }
    // The first row is made current, so the side buttons act on a row at once.
    if (table_->rowCount() > 0) table_->setCurrentCell(0, LabelColumn);

    // Each button passes the row current at click time, or -1 when there is none. Every row action
    // refuses -1 through its range check, and addPoint ignores the row. run is captured by value
    // so it outlives this helper.
    const auto button = [this](const char* objectName, const QString& caption, std::function<void(int)> run) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(objectName));
        connect(b, &QPushButton::clicked, this, [this, run] { pelmo::ui::runGuarded([&] { run(table_->currentRow()); }); });
        return b;
    };
    auto* side = new QVBoxLayout;
    side->addWidget(button("AddButton", QStringLiteral("&Add"), [this](int) { addPoint(); }));
    side->addWidget(button("RemoveButton", QStringLiteral("&Remove"), [this](int row) { removePoint(row); }));
    side->addWidget(button("UpButton", QStringLiteral("Move &Up"), [this](int row) { movePoint(row, -1); }));
    side->addWidget(button("DownButton", QStringLiteral("Move &Down"), [this](int row) { movePoint(row, 1); }));
    side->addWidget(button("ColourButton", QStringLiteral("&Colour..."), [this](int row) { chooseColour(row); }));
    side->addWidget(button("NoColourButton", QStringLiteral("&No Colour"), [this](int row) { clearColour(row); }));
    // The Expression button exists only when an editor was given; editExpression also refuses
    // without one.
    if (editor_)
        side->addWidget(
            button("ExpressionButton", QStringLiteral("&Expression..."), [this](int row) { editExpression(row); }));
    side->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept runs under runGuarded because it calls the caller's check.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { pelmo::ui::runGuarded([&] { accept(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(table_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    resize(560, 300);
}

void ChartPointsDialog::setRow(int row, const report::ChartPointDef& point) {
    table_->setItem(row, LabelColumn, new QTableWidgetItem(point.label));
    table_->setItem(row, ExpressionColumn, new QTableWidgetItem(point.expression));
    auto* colour = new QTableWidgetItem(point.colour.isValid() ? point.colour.name() : QStringLiteral("None"));
    // The colour cell is read-only: it changes only through Colour... and No Colour, which rewrite
    // the whole row.
    colour->setFlags(colour->flags() & ~Qt::ItemIsEditable);
    colour->setData(ColourRole, point.colour);
    // Only a valid colour paints the cell; an invalid one leaves the default background.
    if (point.colour.isValid()) colour->setBackground(point.colour);
    table_->setItem(row, ColourColumn, colour);
}

report::ChartPointDef ChartPointsDialog::row(int row) const {
    report::ChartPointDef point;
    // Text is trimmed, so a cell of spaces counts as empty in points() and in accept.
    point.label = table_->item(row, LabelColumn)->text().trimmed();
    point.expression = table_->item(row, ExpressionColumn)->text().trimmed();
    point.colour = table_->item(row, ColourColumn)->data(ColourRole).value<QColor>();
    return point;
}

std::vector<report::ChartPointDef> ChartPointsDialog::points() const {
    std::vector<report::ChartPointDef> result;
    for (int r = 0; r < table_->rowCount(); ++r) {
        const report::ChartPointDef point = row(r);
        // A row is dropped only when both texts are empty. For example, a fresh "Point 3" with no
        // expression is still kept.
        if (!point.label.isEmpty() || !point.expression.isEmpty()) result.push_back(point);
    }
    return result;
}

void ChartPointsDialog::addPoint() {
    const int at = table_->rowCount();
    table_->insertRow(at);
    report::ChartPointDef point;
    // The label comes from the new row count: with two rows the new one is "Point 3", whatever the
    // other rows are called.
    point.label = QStringLiteral("Point %1").arg(at + 1);
    setRow(at, point);
    // The expression cell is made current, so typing and Expression... start there.
    table_->setCurrentCell(at, ExpressionColumn);
}

void ChartPointsDialog::removePoint(int r) {
    if (r < 0 || r >= table_->rowCount()) return;
    table_->removeRow(r);
}

void ChartPointsDialog::movePoint(int r, int step) {
    const int to = r + step;
    // Either end outside the table stops the move, so Move Up on row 0 and Move Down on the last
    // row do nothing.
    if (r < 0 || to < 0 || r >= table_->rowCount() || to >= table_->rowCount()) return;
    // Both points are read before either is rewritten, because setRow replaces the row's items.
    const report::ChartPointDef a = row(r), b = row(to);
    setRow(r, b);
    setRow(to, a);
    // With no current column, the selection moves to the label column.
    table_->setCurrentCell(to, table_->currentColumn() < 0 ? 0 : table_->currentColumn());
}

void ChartPointsDialog::chooseColour(int r) {
    if (r < 0 || r >= table_->rowCount()) return;
    report::ChartPointDef point = row(r);
    const std::optional<QColor> chosen =
        pelmo::ui::Dialogs::instance().color(point.colour.isValid() ? point.colour : QColor(Qt::white));
    if (!chosen) return;
    point.colour = *chosen;
    setRow(r, point);
}

void ChartPointsDialog::clearColour(int r) {
    if (r < 0 || r >= table_->rowCount()) return;
    report::ChartPointDef point = row(r);
    point.colour = QColor();
    setRow(r, point);
}

void ChartPointsDialog::accept() {
    // Without a check, OK closes on whatever is typed.
    if (check_)
        for (int r = 0; r < table_->rowCount(); ++r) {
            const report::ChartPointDef point = row(r);
            // These are the rows points() leaves out, so their expressions are never checked.
            if (point.label.isEmpty() && point.expression.isEmpty()) continue;
            if (const QString fault = check_(point.expression); !fault.isEmpty()) {
                table_->setCurrentCell(r, ExpressionColumn);
                pelmo::ui::Dialogs::instance().error(QStringLiteral("The expression \"%1\" of the point \"%2\" is wrong: %3.")
                                                         .arg(point.expression.left(80), point.label, fault));
                return;
            }
        }
    QDialog::accept();
}

void ChartPointsDialog::editExpression(int r) {
    if (!editor_ || r < 0 || r >= table_->rowCount()) return;
    // A cancelled editor returns nullopt and the cell keeps its text.
    if (const std::optional<QString> text = editor_(table_->item(r, ExpressionColumn)->text()))
        table_->item(r, ExpressionColumn)->setText(*text);
}

} // namespace pelmo::reports
