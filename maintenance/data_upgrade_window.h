#pragma once
// DataUpgradeWindow "Data Upgrade Window": re-synchronises copied food rows (favorites, recipe
// ingredients, meal foods) with the food table, one run at a time, each logged on its tab.
#include "maintenance/data_upgrade.h"

#include <QDialog>
#include <QStringList>
#include <array>
#include <chrono>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QElapsedTimer;
class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class DataModule;

namespace pelmo::common {
class MainWindowHost;
}
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::maintenance {

// What the window needs of the rest of the program.
struct UpgradeServices {
    // The Food Database window shows every food, whichever group it showed.
    std::function<void()> showAllFoods;
};

// A run's log in its memo, and the window kept painted and open to a Cancel click, both in batches:
// a line appended to the memo and the events processed after each of 30,000 rows would take fifty
// times the run itself. Lines wait until the interval has passed since the last batch, or a flush.
class UpgradeRunView {
public:
    explicit UpgradeRunView(QPlainTextEdit& memo, std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    ~UpgradeRunView();
    UpgradeRunView(const UpgradeRunView&) = delete;
    UpgradeRunView& operator=(const UpgradeRunView&) = delete;

    void log(const QString& line);
    // Once the interval has passed: the waiting lines shown and the pending events processed.
    void poll();
    // The waiting lines shown now.
    void flush();

private:
    QPlainTextEdit& memo_;
    std::chrono::milliseconds interval_;
    QStringList waiting_;
    std::unique_ptr<QElapsedTimer> sinceBatch_;
};

// Connects the main window's "Upgrade Old Data to Latest": the pending meal edit is settled, then
// the window is shown once, modally, and freed.
void connectUpgradeWindow(common::MainWindowHost& mainWindow, UpgradeServices services);

} // namespace pelmo::maintenance

class DataUpgradeWindow : public QDialog {
    Q_OBJECT
public:
    DataUpgradeWindow(DataModule& data, pelmo::maintenance::UpgradeServices services,
                      QWidget* parent = nullptr);
    ~DataUpgradeWindow() override;

    // Handlers
    void setUpPlacement();
    void showCurrentDayAgain();
    void upgradeFavoritesByDescription();   // favorites by description
    void upgradeFavoritesByCode();          // favorites by food code
    void cancelRun();                       // every tab's Cancel
    void upgradeIngredientsByDescription(); // recipe ingredients by description
    void upgradeIngredientsByCode();        // recipe ingredients by food code
    void upgradeMealDaysByDescription();    // meal days by description
    void upgradeMealDaysByCode();           // meal days by food code
    void disablebuttons();
    void enablebuttons();
    void pickFavoritesColor();
    void pickMealDaysColor();
    void pickRecipesColor();
    void showHelp();
    void closeWindow();

    bool running() const { return running_; }

protected:
    void done(int result) override; // every way of closing

private:
    // One tab's controls.
    struct Tab {
        QFrame* panel = nullptr;
        QPushButton* descriptionRun = nullptr;
        QGroupBox* codeGroup = nullptr;
        QPushButton* codeRun = nullptr;
        QCheckBox* rename = nullptr;
        QCheckBox* onlyFailures = nullptr;
        QPushButton* cancel = nullptr;
        QGroupBox* record = nullptr;
        QPlainTextEdit* memo = nullptr;
    };
    enum TabIndex { FavoritesTab, RecipesTab, MealDaysTab };
    struct TabDesign;
    void buildTab(const TabDesign& design);
    void setPanelColor(Tab& tab, const QColor& color);
    void pickPanelColor(Tab& tab);
    void startRun(pelmo::maintenance::UpgradeRun run, Tab& tab);

    DataModule& data_;
    pelmo::maintenance::UpgradeServices services_;
    QTabWidget* pages = nullptr;
    std::array<Tab, 3> tabs_;
    pelmo::ui::WindowState* placement = nullptr;
    bool running_ = false;
    bool closeAfterRun_ = false;
    // Set by any Cancel button; a run clears it as it starts and reads it after each row.
    bool cancelRequested_ = false;
};
