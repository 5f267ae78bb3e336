// DailyValueFoodEditor, "Percent Daily Value Food Editor": a food label often gives nutrients only as
// "% Daily Value". For one food and one chosen plan this window lists the plan's nutrients with the
// food's amount, the daily value and the percentage; typed percentages become amounts, and
// "&Update Amounts in Food" writes them into the food. Made for each opening and freed when it closes.
#pragma once
#include "platform/db/datasource.h"
#include "platform/db/subscription.h"
#include "platform/memdata/memtable.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class DataModule;

namespace db {
class DataSet;
}
namespace grid {
class GridView;
}
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::foods {

// The percentage a food's amount is of a daily value, to the whole number with halves to the even
// neighbour; none when either is empty or the daily value is 0 (a 0 amount is 0 %).
std::optional<double> percentOfDailyValue(std::optional<double> amount, std::optional<double> dailyValue);

} // namespace pelmo::foods

class DailyValueFoodEditor : public QDialog {
    Q_OBJECT
public:
    explicit DailyValueFoodEditor(DataModule& data, QWidget* owner = nullptr);
    ~DailyValueFoodEditor() override;

    // "fooddb" (the food table's current row) or "favorites" (the current favorite); set before the show.
    QString sourceName = QStringLiteral("fooddb");
    // 1 once a row was posted by the user since the rows were built.
    int amountsEdited = 0;

    void prepareToShow();
    void finishClosing();
    // Builds the rows for the plan shown in the combo.
    void showPickedPlan();
    void updateFoodAmounts(); // "&Update Amounts in Food"
    void showHelp();       // "&Help"
    void resetGrid();

    memdata::MemTable dailyValueRows;
    db::DataSource dailyValueRowsSource{&dailyValueRows};

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // Private: the tests find them by object name.
    QComboBox* planBox;
    QLabel* foodLabel;                // food
    QLabel* amountLabel;              // amount
    QLabel* unitLabel;                // unit
    QLabel* foodTableIcon;            // shown for a food of the food table
    QLabel* favoriteIcon;             // shown for a favorite
    QPushButton* helpButton;          // "&Help"
    QPushButton* closeButton;         // "&Close"
    QPushButton* updateAmountsButton; // "&Update Amounts in Food"
    grid::GridView* dailyValueGrid;
    QMenu* gridMenu;
    pelmo::ui::WindowState* placement;

    db::DataSet& food() const;
    db::DataSource* foodSource() const;
    void deriveAmount(db::DataSet& rows);

    DataModule& data_;
    bool creating_ = false;
    bool loading_ = false;
    enum class GridAtClose { Store, Reset, Nothing };
    GridAtClose gridAtClose_ = GridAtClose::Nothing;
    QList<QObject*> foodLinks_;
    db::Subscription beforePost_;
    db::Subscription afterPost_;
};

namespace pelmo::foods {

// Opens the % daily value food editor modally above `owner` for "fooddb" or "favorites", unless
// `instance` (the opener's own) is open already.
void editPercentDailyValues(DataModule& data, QWidget* owner, const QString& foodSource,
                            QPointer<DailyValueFoodEditor>& instance);

} // namespace pelmo::foods
