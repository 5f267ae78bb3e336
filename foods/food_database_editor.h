// TFormFoodDBEdit, "Add or Edit a Food in the Food Database": edits the Food Database window's
// current food column by column and adds new foods with the navigator's "+". Made for each opening
// and freed when it closes.
#pragma once
#include <QDialog>
#include <QPointer>

class QAction;
class QLabel;
class QPushButton;
class TForm3;
class TFormDailyValues;
class TFormDVEdit;

namespace grid {
class Navigator;
}
namespace pelmo::ui {
class WindowState;
}

namespace pelmo::foods {
class FoodEditorPages;
}

class TFormFoodDBEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormFoodDBEdit(QWidget* owner = nullptr);

    void FormShow();
    // Settles a pending edit of the food table with the user's answer.
    void FormClose();
    void cxButton1Click(); // "&Help"
    void cxButton2Click(); // "&Percent Daily Value Editor"
    void ManageDailyValuesPlans1Click();

    QLabel* Label1;     // "Current Food:"
    QLabel* cxDBLabel1; // the current food's name
    QLabel* Label2;     // how to add a food
    grid::Navigator* cxDBNavigator1;
    QPushButton* cxButton1; // "&Help"
    QPushButton* cxButton3; // "&Close"
    QPushButton* cxButton2; // "&Percent Daily Value Editor"
    QAction* ManageDailyValuesPlans1;
    QAction* Exit1;
    pelmo::foods::FoodEditorPages* cxPageControl1;
    pelmo::ui::WindowState* FormPlacement1;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // This editor's own % daily value windows, open or not.
    inline static QPointer<TFormDVEdit> dvEditor;
    inline static QPointer<TFormDailyValues> plansEditor;
};

namespace pelmo::foods {

// "&New or Edit Food " of the Food Database window: the editor, shown modally above `owner` and
// freed when it closes.
void editFoodDatabase(TForm3& owner);

} // namespace pelmo::foods
