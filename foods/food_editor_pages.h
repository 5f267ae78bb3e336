#pragma once
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <map>

class QComboBox;
class QLineEdit;

namespace db {
class DataSource;
}
namespace grid {
class FieldLink;
}

namespace pelmo::foods {

// The pages of a food editor: one bound editor per column of the food row (the food's identity and
// the whole nutrient block), each beside its caption, on the pages "&Basic", "&Vitamins",
// "&Minerals", "&Amino Acids", "&Fatty Acids" (two inner pages) and "&Other". They edit the current
// row of whatever data source they are given (the food table, a person's favorites); the three
// derived columns are shown read-only, since posting recomputes them.
class FoodEditorPages : public QTabWidget {
    Q_OBJECT
public:
    // `foodNameLength`: the most characters the food name box takes.
    FoodEditorPages(db::DataSource* source, int foodNameLength, QWidget* parent = nullptr);

    // The editor of a column (nullptr for a column without one); its objectName is the column's.
    QWidget* editor(const QString& column) const;
    // Every column that has an editor, in the food row's order.
    QStringList columns() const { return columns_; }
    QLineEdit* foodName() const { return foodName_; }
    QComboBox* foodGroup() const { return foodGroup_; }
    // Replaces the "Food Group" list (it keeps itself sorted); the row's own group stays shown.
    void setFoodGroups(const QStringList& groups);

    // The units the "Unit" list offers.
    static const QStringList& units();

private:
    void addEditor(QWidget* page, const QString& column);

    db::DataSource* source_;
    QStringList columns_;
    std::map<QString, QWidget*> editors_;
    QLineEdit* foodName_ = nullptr;
    QComboBox* foodGroup_ = nullptr;
    grid::FieldLink* foodGroupLink_ = nullptr;
};

} // namespace pelmo::foods
