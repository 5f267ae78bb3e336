#pragma once
// TFormUpgrade "Data Upgrade Window": re-synchronises copied food rows (favorites, recipe
// ingredients, meal foods) with the food table, one run at a time, each logged on its tab.
#include "maintenance/data_upgrade.h"

#include <QDialog>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDataModule2;

namespace pelmo::common {
class MainWindowHost;
}
namespace pelmo::ui {
class WindowState;
}

// Set by any Cancel button; a run clears it as it starts and reads it after each row. One for the
// program.
extern bool UpgradeCancelRequested;

namespace pelmo::maintenance {

// What the window needs of the rest of the program.
struct UpgradeServices {
    // The Food Database window shows every food, whichever group it showed.
    std::function<void()> showAllFoods;
};

// Connects the main window's "Upgrade Old Data to Latest": the pending meal edit is settled, then
// the window is shown once, modally, and freed.
void connectUpgradeWindow(common::MainWindowHost& mainWindow, UpgradeServices services);

} // namespace pelmo::maintenance

class TFormUpgrade : public QDialog {
    Q_OBJECT
public:
    TFormUpgrade(TDataModule2& data, pelmo::maintenance::UpgradeServices services, QWidget* parent = nullptr);
    ~TFormUpgrade() override;

    // Handlers
    void FormCreate();
    void FormClose();
    void cxButton1Click(); // favorites by description
    void cxButton2Click(); // favorites by food code
    void cxButton3Click(); // every tab's Cancel
    void cxButton4Click(); // recipe ingredients by description
    void cxButton5Click(); // recipe ingredients by food code
    void cxButton7Click(); // meal days by description
    void cxButton8Click(); // meal days by food code
    void disablebuttons();
    void enablebuttons();
    void Panel1DblClick();
    void Panel2DblClick();
    void Panel3DblClick();
    void Help1Click();
    void Exit1Click();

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
    void panelDblClick(Tab& tab);
    void startRun(pelmo::maintenance::UpgradeRun run, Tab& tab);

    TDataModule2& data_;
    pelmo::maintenance::UpgradeServices services_;
    QTabWidget* cxPageControl1 = nullptr;
    std::array<Tab, 3> tabs_;
    pelmo::ui::WindowState* FormStorage1 = nullptr;
    bool running_ = false;
    bool closeAfterRun_ = false;
};
