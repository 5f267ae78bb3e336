#pragma once
// PhotoAlbumWindow "Photo Album": each person's dated pictures as thumbnails with a large view, as cards
// and side by side, loaded from bitmap and JPEG files, with the picture album reports.
#include <QDialog>
#include <QImage>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QGroupBox;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class DataModule;
class SlideShowWindow;

namespace grid {
class CardView;
class DBImage;
class GridView;
class Navigator;
class PictureMenu;
struct PictureCodec;
} // namespace grid
namespace pelmo::common {
class MainWindowHost;
class MealDayHost;
} // namespace pelmo::common
namespace pelmo::ui {
class GradientPanel;
class WindowState;
} // namespace pelmo::ui

class PhotoAlbumWindow;

namespace pelmo::tracker {

// Connects the main window's "&Photo Album" command (and with it its button and the People window's
// "Picture Album").
void connectPhotoAlbum(common::MainWindowHost& mainWindow);

// Shows the album modally over `owner`, and runs the totals after it has gone,
// also when it fails. `show` replaces the modal showing (tests).
void ShowPhotoAlbum(DataModule& dm, common::MealDayHost* mainWindow, QWidget* owner,
                    const std::function<void(PhotoAlbumWindow&)>& show = {});

// How the album's picture boxes, thumbnail grids and cards read and store their pictures: JPEG,
// decoded no larger than the box needs.
grid::PictureCodec pictureCodec();

// The width of the left picture's panel for a right-hand area `width` pixels wide: half of it, a
// half pixel going to the even neighbour, minus 2.
int sideBySideLeftWidth(int width);

} // namespace pelmo::tracker

class PhotoAlbumWindow : public QDialog {
    Q_OBJECT
public:
    // The person picked becomes `mainWindow`'s current person, whose parts follow when the album
    // closes; without a main window only the album follows.
    explicit PhotoAlbumWindow(DataModule& dm, pelmo::common::MealDayHost* mainWindow = nullptr,
                              QWidget* parent = nullptr);
    ~PhotoAlbumWindow() override;

    // The loading steps of every "Load" item.
    void loadPictureFromFile();
    // Settles a pending picture edit, asking `question`.
    void settlePictureEdit(const QString& question);
    void settlePendingPicture();
    // Shows the current row's picture in the left (0) or right (1) box of the side-by-side tab.
    void dropOnBox(int box);
    void fitSideBySideBoxes();

    // Whether the show being started runs in a bordered window.
    bool RunInWindow = false;
    void showAutomaticTiming();
    void showManualKeys();
    // Starts a slide show over the set-up tab's choices.
    void startSlideShow();
    // Runs the created show (default: modally); tests drive the show here.
    std::function<void(SlideShowWindow&)> runShow;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    // A picture editor's menu over the current row's picture, ending with its "Load" item.
    grid::PictureMenu* pictureMenu(const char* name, const QString& loadCaption);
    void addLoadItem(QMenu* menu, const char* name, const QString& caption);
    void buildEditorTab(QWidget* page);
    void buildCardTab(QWidget* page);
    void buildSideBySideTab(QWidget* page);
    void buildSlideShowTab(QWidget* page);
    void addStoredProperties();
    void prepareToShow();
    void finishClosing();
    void showPickedPerson();
    void settleOnTabSwitch();
    void report(const QStringList& arguments, const QString& runningMessage);
    void showHelp();
    void storePicture(const QByteArray& bytes);
    void showSideBox(int box);

    DataModule& dm_;
    pelmo::common::MealDayHost* mainWindow_;
    pelmo::ui::WindowState* placement;
    QMenuBar* mainMenu;
    pelmo::ui::GradientPanel* header;
    QComboBox* personBox;
    QTabWidget* pages;
    grid::GridView* PictureGridView;
    QSplitter* editorSplitter;
    QDateEdit* dateEdit;
    QLineEdit* commentEdit;
    QCheckBox* stretchCheck;
    grid::Navigator* navigator;
    grid::DBImage* pictureBox;
    QMenu* gridMenu;
    grid::PictureMenu* PictureGridViewPicture;
    grid::CardView* PictureCardView;
    grid::PictureMenu* PictureCardViewPicture;
    grid::GridView* thumbnailView;
    QSplitter* sideBySideSplitter;
    QWidget* sideBySidePanel;
    QSplitter* boxesSplitter;
    QCheckBox* stretchLeftCheck;
    QCheckBox* stretchRightCheck;
    QLabel* leftBox;
    QLabel* rightBox;
    QRadioButton* currentPersonButton;
    QRadioButton* allPeopleButton;
    QRadioButton* fullScreenButton;
    QRadioButton* inWindowButton;
    QRadioButton* automaticButton;
    QRadioButton* manualButton;
    QGroupBox* waitGroup;
    QSpinBox* secondsSpin;
    QLabel* keyLabels_[4];
    QCheckBox* stretchPicturesCheck;
    QCheckBox* showDateCommentCheck;
    QImage sideImages_[2];
    QPoint dragStart_;
    bool filling_ = false;
    bool closing_ = false;
};
