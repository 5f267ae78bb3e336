// The main window's stored settings at exit, the look and feel, and the commands that reset stored
// settings. Every reset takes effect through a restart: it asks, marks or deletes, and closes the
// program; the next start finds the design's defaults.
#include "app/main_window_settings.h"

#include "app/main_window.h"
#include "app/meal_frames.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_view.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/window_state.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QThread>

using pelmo::app::LookAndFeel;
using pelmo::ui::Dialogs;
using pelmo::ui::ProgramFolder;

namespace pelmo::app {

namespace {

// The window's design checks "Ultra Flat".
LookAndFeel currentLook = LookAndFeel::UltraFlat;

// Draws the frames of scroll areas (the grids, lists, memos) and of line editors in the chosen look;
// everything else, and every size, is the platform style's own.
class LookAndFeelStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const bool frame = element == PE_Frame || element == PE_FrameLineEdit;
        if (!frame || currentLook == LookAndFeel::Standard) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setPen(frameColor(option->palette));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    static QColor frameColor(const QPalette& palette) {
        switch (currentLook) {
        case LookAndFeel::Flat:
            return palette.color(QPalette::Mid);
        case LookAndFeel::Office11:
            return QColor(0x7F, 0x9D, 0xB9);
        default:
            return palette.color(QPalette::Dark);
        }
    }
};

} // namespace

void setLookAndFeel(LookAndFeel look) {
    currentLook = look;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!dynamic_cast<LookAndFeelStyle*>(QApplication::style()))
        // The platform style stays the base, so sizes and metrics do not change.
        QApplication::setStyle(new LookAndFeelStyle(QApplication::style()->name()));
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

LookAndFeel lookAndFeel() {
    return currentLook;
}

QString lookAndFeelName(LookAndFeel look) {
    switch (look) {
    case LookAndFeel::Standard:
        return QStringLiteral("Standard");
    case LookAndFeel::Flat:
        return QStringLiteral("Flat");
    case LookAndFeel::Office11:
        return QStringLiteral("Office 11");
    case LookAndFeel::UltraFlat:
        break;
    }
    return QStringLiteral("Ultra Flat");
}

QStringList deleteCustomizationFiles(const QString& folder, const FileRemover& remove) {
    const FileRemover removeFile = remove ? remove : [](const QString& path) { return QFile::remove(path); };
    QStringList left;
    // One pass over each listing: a file that stays must not hold up the others.
    const auto sweep = [&](const QDir& dir, const QString& pattern) {
        for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden)) {
            const QString path = dir.filePath(name);
            if (!removeFile(path)) left << QDir::toNativeSeparators(path);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    const QDir programFolder(folder);
    sweep(programFolder, QStringLiteral("*.ini"));
    sweep(programFolder, QStringLiteral("*.tee"));
    if (const QDir styles(programFolder.filePath(QStringLiteral("styles"))); styles.exists())
        sweep(styles, QStringLiteral("*.ini"));
    if (!left.isEmpty())
        Dialogs::instance().error(QStringLiteral("These settings files could not be deleted:\r") +
                                  left.join(QLatin1Char('\r')));
    return left;
}

} // namespace pelmo::app

namespace {

// A reset that takes effect at the next start: on Yes, `mark` marks or deletes the settings and
// the program closes.
void resetAndClose(MainWindow& window, const QString& question, const std::function<void()>& mark) {
    if (!Dialogs::instance().yesNo(question)) return;
    mark();
    window.close();
}

// The design's grid of another window returns at the next start: its files go now, and the window,
// should it be open, does not store them again as the program closes.
void resetWindowGrid(MainWindow& window, const QString& question, const grid::GridFiles& files,
                     int* saveLayout = nullptr) {
    resetAndClose(window, question, [&files, saveLayout] {
        grid::deleteGridFiles(files);
        if (saveLayout) *saveLayout = 0;
    });
}

// The part of the question every reset of another window's grid shares after its first sentence.
QString otherGridQuestion(const char* grid) {
    return QStringLiteral("Performing this function will reset the ") + QString::fromLatin1(grid) +
           QStringLiteral(" to factory defaults. \rIt will reset the grid's columns' placements and also "
                          "the grid's style (theme).\rIn order to do this, this application will be closed. "
                          "When you restart it, the defaults will be set.\rPerforming this function does not "
                          "cause you to lose any data.\rDo you wish to continue?");
}

// At exit: a grid keeps its layout and style sheet, or after its "Reset Grid" loses them. False when
// storing stopped (a "styles" folder that cannot be made); the message has been shown.
bool keepOrDropGridFiles(const grid::GridView& view, const grid::GridFiles& files, bool saveLayout) {
    if (saveLayout) return grid::storeGridFiles(view, files);
    grid::deleteGridFiles(files);
    return true;
}

} // namespace

void MainWindow::setUpSettings() {
    // The two settings files are written as the window agrees to close, before the exit sequence,
    // which deletes them again after "Reset All Customizations".
    windowSettings->setStoreAtHide(false);
    colorSettings->setStoreAtHide(false);
}

// ---- Exit ----

void MainWindow::closeEvent(QCloseEvent* event) {
    windowSettings->store();
    colorSettings->store();
    if (!runExitSequence()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The main window's close ends the program, whatever other window is still open. Without a
    // running event loop (start-up ended, tests) there is nothing to end, and asking would make
    // every later modal dialog return at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

bool MainWindow::runExitSequence() {
    // A meal or time still in its cell editor is part of the pending edit; one that cannot be read
    // keeps the program running, the text in its cell.
    if (!mealGrid->view()->finishEditing()) return false;
    CheckMealsState();
    if (!keepOrDropGridFiles(*totalsGrid->view(), TotalsGridFrame::files(), saveTotalsLayout_)) return false;
    if (!keepOrDropGridFiles(*mealGrid->view(), MealGridFrame::files(), saveMealsLayout_)) return false;
    // Each stores its own settings as it closes.
    if (FavoritesShown && favoritesWindow_) favoritesWindow_->close();
    if (FoodDBShown && foodDatabaseWindow_) foodDatabaseWindow_->close();
    if (resetCustomizationsAtExit_) pelmo::app::deleteCustomizationFiles(ProgramFolder::path());
    return true;
}

// ---- Look and feel ----

void MainWindow::useLookAndFeel(LookAndFeel look) {
    pelmo::app::setLookAndFeel(look);
    lookAndFeel_ = pelmo::app::lookAndFeelName(look);
}

void MainWindow::applyLookAndFeelChecks() {
    const std::pair<QAction*, LookAndFeel> items[] = {{flatAction, LookAndFeel::Flat},
                                                      {standardAction, LookAndFeel::Standard},
                                                      {ultraFlatAction, LookAndFeel::UltraFlat},
                                                      {office11Action, LookAndFeel::Office11}};
    for (const auto& [item, look] : items)
        if (item->isChecked()) {
            useLookAndFeel(look);
            return;
        }
}

void MainWindow::useStandardLook() {
    useLookAndFeel(LookAndFeel::Standard);
}

void MainWindow::useFlatLook() {
    useLookAndFeel(LookAndFeel::Flat);
}

void MainWindow::useUltraFlatLook() {
    useLookAndFeel(LookAndFeel::UltraFlat);
}

void MainWindow::useOffice11Look() {
    useLookAndFeel(LookAndFeel::Office11);
}

// ---- Resets ----

void MainWindow::resetLook() {
    CheckMealsState();
    if (!Dialogs::instance().yesNo(
            QStringLiteral("This choice will reset the gradient, the gradient text and the Look and "
                           "Feel.\r\rDo you want to reset these properties back to factory defaults?")))
        return;
    // Nothing of this window is stored at this close; the grids' layouts still are.
    windowSettings->setActive(false);
    const QString settings = ProgramFolder::filePath(QStringLiteral("pm146main.ini"));
    if (QFile::exists(settings)) QFile::remove(settings);
    ultraFlatAction->setChecked(true);
    useLookAndFeel(LookAndFeel::UltraFlat);
    Dialogs::instance().information(
        QStringLiteral("Closing Pelmo now. To see the defaults, please start Pelmo once again...\r "));
    close();
}

void MainWindow::resetTotalsGrid() {
    resetAndClose(
        *this,
        QStringLiteral(
            "Performing this function will reset the grid to factory defaults. \rIt will reset the grid's "
            "columns' placements and also the grid's style.\rIn order to do this this application must be "
            "closed. When you restart it, the defaults will be set.\rNote: This does not cause you to lose "
            "any data, it only affects the cosmetic appearance of the grid.\rDo you wish to continue?"),
        [this] { saveTotalsLayout_ = false; });
}

void MainWindow::resetMealsGrid() {
    resetAndClose(
        *this,
        QStringLiteral(
            "Performing this function will reset the Meals grid to factory defaults. \rIt will reset the "
            "grid's columns' placements and also the grid's style.\rIn order to do this, this application "
            "must be closed. When you restart it, the defaults will be set.\rNote: This does not cause you "
            "to lose any data, it only affects the cosmetic appearance of the grid.\rDo you wish to "
            "continue?"),
        [this] { saveMealsLayout_ = false; });
}

void MainWindow::resetFavoritesGrid() {
    resetWindowGrid(*this, otherGridQuestion("Favorites Food DB grid"),
                    {QStringLiteral("FavoritesView146.ini"), QStringLiteral("styles/FavoritesStyle.ini")},
                    &dataModule().FavsSaveLayout);
}

void MainWindow::resetFoodDatabaseGrid() {
    resetWindowGrid(*this, otherGridQuestion("Food Database grid"),
                    {QStringLiteral("FoodDBView146.ini"), QStringLiteral("styles/FoodDBStyle.ini")},
                    &dataModule().FoodDBSaveLayout);
}

void MainWindow::resetAdvancedFindGrid() {
    resetWindowGrid(*this, otherGridQuestion("Food Database's Advanced Find grid"),
                    {QStringLiteral("PMADVFIND146.ini"), QStringLiteral("styles/AdvFindStyle.ini")});
}

void MainWindow::resetFindIngredientsGrid() {
    resetWindowGrid(*this, otherGridQuestion("Find Ingredient's grid"),
                    {QStringLiteral("IngredFindGrid146.ini"), QStringLiteral("styles/IngredFindStyle.ini")});
}

void MainWindow::resetAllCustomizations() {
    resetAndClose(
        *this,
        QStringLiteral(
            "Performing this function will reset all customizations that are saved in ini files.\rIt will "
            "render Corvanne back to look like it did when you first installed it.\rPerforming this "
            "function will not cause any loss of personal data.\rAfter the deletion of the ini files is "
            "performed, Corvanne will close.\rDo you wish to continue?"),
        [this] { resetCustomizationsAtExit_ = true; });
}
