#pragma once
#include "platform/db/filter.h"
#include <QDialog>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace grid {

class GridModel;

// The filter builder of a grid: conditions on the filterable columns with the operators the grid
// offers, joined by AND or OR; filters are saved to and opened from the grid's filter folder.
class FilterBuilder : public QDialog {
    Q_OBJECT
public:
    FilterBuilder(const GridModel& model, const QList<db::Condition::Op>& operators, const QString& folder,
                  QWidget* parent = nullptr);
    ~FilterBuilder() override;

    void setFilter(const db::Filter& filter);
    // The filter the rows describe; throws db::Error for a value its column cannot take or a
    // text that holds a NUL.
    db::Filter filter() const;

    int conditionCount() const { return int(rows_.size()); }
    void addCondition(const db::Condition& condition = {});
    void removeCondition(int index);
    // Through the dialog service, in the filter folder.
    void saveAs();
    void open();

    void accept() override;

private:
    struct Row {
        QWidget* box;
        QComboBox* column;
        QComboBox* op;
        QLineEdit* value;
        QLineEdit* value2;
    };
    void updateRow(const Row& row);

    const GridModel& model_;
    QList<db::Condition::Op> operators_;
    QString folder_;
    QComboBox* join_;
    QVBoxLayout* rowsLayout_;
    std::vector<Row> rows_;
    std::vector<db::Filter> groups_; // nested groups of an opened filter, kept as they are
    bool negate_ = false;
};

} // namespace grid
