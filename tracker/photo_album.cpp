/*
 * A modal photo album over the data module's Pictures table, whose range is set on the current
 * person's key. It has four tabs: an editor with a grid, date, comment and image; a card view; a
 * side-by-side comparison fed by dragging thumbnails; and a slide show setup. All the grids, cards
 * and editors share the Pictures data source, so moving or editing in one shows in the others.
 * Unsaved picture edits are settled before a person change, a tab switch, a report or closing; a
 * refusal throws db::Abort and stops that action. Totals are suppressed while the album is open,
 * and ShowPhotoAlbum runs them once it is gone. Gradient, checkboxes, radio buttons, seconds and
 * splitter widths are kept in an ini file through WindowState.
 */
#include "tracker/photo_album.h"

#include "common/main_window_host.h"
#include "common/meal_day_window.h"
#include "common/pending_edit.h"
#include "common/report_starter.h"
#include "common/style_sheet_editor.h"
#include "datamodule/datamodule.h"
#include "datamodule/globals.h"
#include "datamodule/table_events.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/table.h"
#include "platform/grid/card_view.h"
#include "platform/grid/db_image.h"
#include "platform/grid/field_link.h"
#include "platform/grid/grid_model.h"
#include "platform/grid/grid_view.h"
#include "platform/grid/navigator.h"
#include "platform/grid/picture_menu.h"
#include "platform/imaging/jpeg.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/escape_cancels_edit.h"
#include "platform/ui/gradient_dialog.h"
#include "platform/ui/gradient_panel.h"
#include "platform/ui/guarded.h"
#include "platform/ui/help_router.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/row_write.h"
#include "platform/ui/window_state.h"
#include "schema/columns.h"
#include "tracker/slide_show.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>
#include <memory>


using pelmo::ui::Dialogs;
using pelmo::ui::guarded;
namespace col = pelmo::col;

namespace {

const QString IniFile = QStringLiteral("pm146pictures.ini");
const QString PictureField = QStringLiteral("Picture");
// What a thumbnail dragged from the side-by-side grid carries: only that it is a picture row.
const QString RowMime = QStringLiteral("application/x-pelmo-picture-row");
// Asked before a person change, a report or closing. A tab switch asks its own question.
const QString ChangedQuestion =
    QStringLiteral("The current Pictures record has changed. Do you want to save those changes?");

// Builds view columns for the named Pictures fields, in the order given. The picture column gets a
// picture editor 110 px wide, and the date column is 130 px.
std::vector<grid::GridColumn> columns(db::DataSet& pictures, const QStringList& names) {
    std::vector<grid::GridColumn> out;
    for (const QString& name : names) {
        grid::GridColumn column = grid::GridColumn::forField(pictures.fieldByName(name));
        if (name == PictureField) {
            column.editor.kind = grid::EditorKind::Picture;
            column.width = 110;
        } else if (name == col::Date) {
            column.width = 130; // "Mon, 2026-Dec-14" whole
        }
        out.push_back(column);
    }
    return out;
}

// A black drop target for the side-by-side tab. The 60×60 minimum keeps an empty box large enough
// to drop on.
QLabel* blackBox(QWidget* parent, const char* name) {
    auto* box = new QLabel(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignCenter);
    box->setAutoFillBackground(true);
    QPalette black = box->palette();
    black.setColor(QPalette::Window, Qt::black);
    box->setPalette(black);
    box->setMinimumSize(60, 60);
    box->setAcceptDrops(true);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    return box;
}

} // namespace

namespace pelmo::tracker {

// The JPEG codec used by every grid, card view, image box and picture menu here. Decoding may be
// capped at maxSide, and encoding uses quality 100.
grid::PictureCodec pictureCodec() {
    grid::PictureCodec jpeg;
    jpeg.decode = [](const QByteArray& bytes, int maxSide) { return imaging::decodeJpeg(bytes, maxSide).image; };
    jpeg.encode = [](const QImage& image) { return imaging::encodeJpeg(image, 100); };
    return jpeg;
}

// Half the box splitter's width, rounded, less 2. For example, 601 gives 300.5, which rounds to
// 300, so the result is 298; 603 gives 301.5, which rounds to 302, so the result is 300.
int sideBySideLeftWidth(int width) {
    return int(std::nearbyint(width / 2.0)) - 2; // the default rounding: halves to even
}

void ShowPhotoAlbum(DataModule& dm, common::MealDayHost* mainWindow, QWidget* owner,
                    const std::function<void(PhotoAlbumWindow&)>& show) {
    // Declared first, so it runs last: after the album is gone, also when showing it failed.
    struct TotalsAfterwards {
        DataModule& dm;
        ~TotalsAfterwards() {
            // runGuarded keeps an error while totalling from leaving a destructor.
            ui::runGuarded([this] { events::Dototals(dm); });
        }
    } totals{dm};
    // Declared after totals, so it is destroyed first: the album is freed whether exec returns or
    // throws, and only then do totals run.
    const auto form = std::make_unique<PhotoAlbumWindow>(dm, mainWindow, owner);
    // A caller-given show replaces exec; without one the album runs modally.
    show ? show(*form) : void(form->exec());
}

void connectPhotoAlbum(common::MainWindowHost& mainWindow) {
    // The host checks its meals state before the album opens over it.
    mainWindow.connectCommand(QStringLiteral("PhotoAlbum1"), [&mainWindow] {
        mainWindow.CheckMealsState();
        ShowPhotoAlbum(mainWindow.dataModule(), &mainWindow, mainWindow.hostWidget());
    });
}

} // namespace pelmo::tracker

PhotoAlbumWindow::PhotoAlbumWindow(DataModule& dm, pelmo::common::MealDayHost* mainWindow, QWidget* parent)
    : QDialog(parent), dm_(dm), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("FormPic"));
    setWindowTitle(QStringLiteral("Photo Album"));
    // Escape cancels an edit in progress on the Pictures table.
    pelmo::ui::escapeCancelsEdit(*this, [this] { return std::vector<db::DataSet*>{&dm_.Pictures}; });
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(526, 445);
    resize(900, 640);
    setSizeGripEnabled(true);

    buildMenus();

    header = new pelmo::ui::GradientPanel(this);
    header->setObjectName(QStringLiteral("EsGradient1"));
    header->setToolTip(QStringLiteral("Double-Click here to set the gradient colors"));
    // A double-click on the header opens the gradient color dialog for it.
    connect(header, &pelmo::ui::GradientPanel::doubleClicked, this,
            guarded([this] { pelmo::ui::SetGradient(header, this); }));
    personBox = new QComboBox(header);
    personBox->setObjectName(QStringLiteral("cxComboBox1"));
    personBox->setToolTip(QStringLiteral("Pick a person here"));
    personBox->setMinimumContentsLength(24);
    // Picking a name asks the host to switch person. Changes made while filling_ is set are
    // ignored.
    connect(personBox, &QComboBox::currentTextChanged, this,
            guarded(this, &PhotoAlbumWindow::showPickedPerson));
    auto* top = new QHBoxLayout(header);
    top->addWidget(personBox);
    top->addStretch(1);

    pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("cxPageControl1"));
    const struct {
        const char* name;
        const char* caption;
        void (PhotoAlbumWindow::*build)(QWidget*);
    } tabs[] = {{"cxTabSheet1", "&Editor View", &PhotoAlbumWindow::buildEditorTab},
                {"cxTabSheet2", "Card &View", &PhotoAlbumWindow::buildCardTab},
                {"cxTabSheet3", "Side &By Side", &PhotoAlbumWindow::buildSideBySideTab},
                {"cxTabSheet4", "&Slide Show", &PhotoAlbumWindow::buildSlideShowTab}};
    // Each page is created and added before its builder fills it, so the tab indexes follow this
    // array's order.
    for (const auto& tab : tabs) {
        auto* page = new QWidget(pages);
        page->setObjectName(QLatin1String(tab.name));
        pages->addTab(page, QLatin1String(tab.caption));
        (this->*tab.build)(page);
    }
    // Leaving a tab first settles any unsaved picture edit.
    connect(pages, &QTabWidget::currentChanged, this, guarded(this, &PhotoAlbumWindow::settleOnTabSwitch));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu);
    layout->addWidget(header);
    layout->addWidget(pages, 1);

    placement = new pelmo::ui::WindowState(this);
    // Must follow the tab builders, since it reads the checkboxes, radio buttons, spin box and
    // splitters they create.
    addStoredProperties();
    // The stored settings are applied as the window shows; a file that cannot be read says
    // "Error while loading ini file: pm146pictures.ini" then.
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(IniFile));
    placement->setActive(true);
}

PhotoAlbumWindow::~PhotoAlbumWindow() = default;

grid::PictureMenu* PhotoAlbumWindow::pictureMenu(const char* name, const QString& loadCaption) {
    // Each picture menu edits the Picture field of the current Pictures row. The Load item named
    // after the menu, such as "PictureGridViewPictureLoad", opens loadPictureFromFile.
    auto* menu = new grid::PictureMenu(&dm_.Pictures_DS, PictureField, pelmo::tracker::pictureCodec(), this);
    menu->setObjectName(QLatin1String(name));
    addLoadItem(menu, (QByteArray(name) + "Load").constData(), loadCaption);
    return menu;
}

// Appends a separator, then one named command that loads a picture from a file.
void PhotoAlbumWindow::addLoadItem(QMenu* menu, const char* name, const QString& caption) {
    pelmo::ui::addEntries(this, menu,
                          {pelmo::ui::separator(), pelmo::ui::command(QLatin1String(name), caption,
                                                                      [this] { loadPictureFromFile(); })});
}

void PhotoAlbumWindow::buildMenus() {
    mainMenu = new QMenuBar(this);
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    using pelmo::ui::command;
    const QString running = QString::fromLatin1(pelmo::common::alreadyRunning);
    // Builds one report command per word. The current person's key is read when the command runs,
    // not when the menu is built.
    const auto personReport = [this, running](const QString& word) {
        return [this, word, running] {
            report({word, QString::number(dm_.PersonDB.fieldByName(col::Key).asInteger())}, running);
        };
    };
    pelmo::ui::addEntries(
        this, mainMenu,
        {
            pelmo::ui::subMenu(
                QStringLiteral("Reports1"), QStringLiteral("&Reports"),
                {
                    command(QStringLiteral("ReportingModule1"), QStringLiteral("Reporting Module"),
                            [this] {
                                // Empty arguments start the reporting module alone. The second
                                // string is the text used when it is already running.
                                report({}, QStringLiteral("The Pelmo Reporting module is already running."));
                            }),
                    pelmo::ui::separator(),
                    command(QStringLiteral("PicturePrintCurrentPerson1"),
                            QStringLiteral("Picture Album (Current Person)"),
                            personReport(QStringLiteral("Pictures_Cur"))),
                    command(QStringLiteral("PictureAlbumAllPersons1"),
                            QStringLiteral("Picture Album (All Persons)"),
                            personReport(QStringLiteral("Pictures_All"))),
                }),
            command(QStringLiteral("Help1"), QStringLiteral("&Help"), [this] { showHelp(); }),
            command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { reject(); }),
        });
}

void PhotoAlbumWindow::buildEditorTab(QWidget* page) {
    db::DataSource* source = &dm_.Pictures_DS;
    editorSplitter = new QSplitter(Qt::Horizontal, page);
    editorSplitter->setObjectName(QStringLiteral("Splitter1"));

    PictureGridView = new grid::GridView(grid::ViewKind::Table, editorSplitter);
    PictureGridView->setObjectName(QStringLiteral("PictureGridView"));
    PictureGridView->setColumns(columns(dm_.Pictures, {col::Date, PictureField}));
    PictureGridView->setDataSource(source);
    // 77 px rows leave room for each thumbnail.
    PictureGridView->setDataRowHeight(77);
    PictureGridView->setPictureCodec(pelmo::tracker::pictureCodec());
    PictureGridView->setMultiSelect(true);
    PictureGridView->setGroupingAllowed(false);
    PictureGridView->setHeadersVisible(false);
    // column() changes the date column in place, adding a today button; columnChanged then tells
    // the view of the change.
    PictureGridView->column(col::Date).editor.todayButton = true;
    PictureGridView->columnChanged(col::Date);
    gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    pelmo::ui::addEntries(
        this, gridMenu,
        {pelmo::ui::command(QStringLiteral("LoadPictureFromFile2"), QStringLiteral("Load Picture From File"),
                            [this] { loadPictureFromFile(); })});
    // A right click on a thumbnail opens its picture editor's menu, elsewhere the grid's.
    PictureGridViewPicture = pictureMenu("PictureGridViewPicture", QStringLiteral("Load"));
    connect(PictureGridView, &grid::GridView::contextMenuRequested, this, [this](const QPoint& at) {
        (PictureGridView->columnAt(at) == PictureField ? PictureGridViewPicture : gridMenu)->popup(at);
    });

    auto* right = new QWidget(editorSplitter);
    dateEdit = new QDateEdit(right);
    dateEdit->setObjectName(QStringLiteral("cxDBDateEdit1"));
    dateEdit->setCalendarPopup(true);
    // Shows a date as weekday, year, month name and day, which is why the edit is at least 150 px
    // wide.
    dateEdit->setDisplayFormat(QStringLiteral("ddd, yyyy-MMM-dd"));
    dateEdit->setMinimumWidth(150);
    // The date and comment edits follow the current Pictures row.
    grid::FieldLink::bind(dateEdit, source, col::Date);
    commentEdit = new QLineEdit(right);
    commentEdit->setObjectName(QStringLiteral("cxDBTextEdit1"));
    grid::FieldLink::bind(commentEdit, source, QStringLiteral("Comment"));
    stretchCheck = checkBox(right, "cxCheckBox1", QStringLiteral("Stretch"),
                            QStringLiteral("Stretch the picture to fill the viewing area"));
    navigator = new grid::Navigator(right);
    navigator->setObjectName(QStringLiteral("cxDBNavigator1"));
    navigator->setDataSource(source);
    // Navigator errors are shown as error dialogs.
    connect(navigator, &grid::Navigator::error, this, [](const QString& m) { Dialogs::instance().error(m); });
    pictureBox = new grid::DBImage(source, PictureField, pelmo::tracker::pictureCodec(), right);
    pictureBox->setObjectName(QStringLiteral("cxDBImage1"));
    pictureBox->setAutoFillBackground(true);
    QPalette black = pictureBox->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white); // "No Picture" readable on the black
    pictureBox->setPalette(black);
    addLoadItem(pictureBox->menu(), "cxDBImage1Load", QStringLiteral("Load..."));
    // The Stretch checkbox switches the image box between stretched and natural size.
    connect(stretchCheck, &QCheckBox::toggled, pictureBox, &grid::DBImage::setStretch);

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Date:"), right));
    fields->addWidget(dateEdit);
    fields->addWidget(new QLabel(QStringLiteral("Comment:"), right));
    fields->addWidget(commentEdit, 1);
    auto* tools = new QHBoxLayout;
    tools->addWidget(stretchCheck);
    tools->addStretch(1);
    tools->addWidget(navigator);
    auto* column = new QVBoxLayout(right);
    column->addLayout(fields);
    column->addLayout(tools);
    column->addWidget(pictureBox, 1);
    // The right pane takes extra width; the panes start at 270 and 600 px.
    editorSplitter->setStretchFactor(1, 1);
    editorSplitter->setSizes({270, 600});

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editorSplitter);
}

void PhotoAlbumWindow::buildCardTab(QWidget* page) {
    PictureCardView = new grid::CardView(page);
    PictureCardView->setObjectName(QStringLiteral("PictureCardView"));
    PictureCardView->setColumns(columns(dm_.Pictures, {col::Date, QStringLiteral("Comment"), PictureField}));
    PictureCardView->setDataSource(&dm_.Pictures_DS);
    PictureCardView->setGridStyleSheet(
        pelmo::common::predefinedStyleSheet(grid::ViewKind::Card, QStringLiteral("UserFormat3")));
    // 161 pixels, or wider where the font in use needs more to show a date whole.
    const int date = PictureCardView->model()->columnIndex(col::Date);
    int width = 161;
    // Measures the formatted date of every day in a year, so the widest weekday and month name
    // decide. If the widest date needs 175 px, the cards become 175 px wide.
    for (QDate day(2026, 1, 1); day.year() == 2026; day = day.addDays(1))
        width =
            std::max(width, PictureCardView->cardWidthFor(PictureCardView->model()->formatValue(date, day)));
    PictureCardView->setCardWidth(width);
    PictureCardView->setPictureCodec(pelmo::tracker::pictureCodec());
    PictureCardView->setPictureHeight(120);
    PictureCardView->setCardExpanding(true);
    // Cards can be dragged to reorder them.
    PictureCardView->setRowMoving(true);
    PictureCardViewPicture = pictureMenu("PictureCardViewPicture", QStringLiteral("Load"));
    // Cards have no general menu: a right click opens the picture menu only over the picture
    // field.
    connect(PictureCardView, &grid::CardView::contextMenuRequested, this, [this](const QPoint& at) {
        if (PictureCardView->columnAt(at) == PictureField) PictureCardViewPicture->popup(at);
    });
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PictureCardView);
}

void PhotoAlbumWindow::buildSideBySideTab(QWidget* page) {
    sideBySideSplitter = new QSplitter(Qt::Horizontal, page);
    sideBySideSplitter->setObjectName(QStringLiteral("Splitter3"));
    thumbnailView = new grid::GridView(grid::ViewKind::Table, sideBySideSplitter);
    thumbnailView->setObjectName(QStringLiteral("cxGridDBBandedTableView1"));
    thumbnailView->setColumns(columns(dm_.Pictures, {col::Date, PictureField}));
    thumbnailView->setDataSource(&dm_.Pictures_DS);
    thumbnailView->setDataRowHeight(77);
    thumbnailView->setPictureCodec(pelmo::tracker::pictureCodec());
    // The thumbnails cannot be edited here. They only serve as drag sources for the boxes.
    thumbnailView->setReadOnly(true);
    thumbnailView->setGroupingAllowed(false);
    // This window filters the thumbnail rows' mouse events to start drags; see eventFilter.
    thumbnailView->treeView()->viewport()->installEventFilter(this);

    sideBySidePanel = new QWidget(sideBySideSplitter);
    sideBySidePanel->setObjectName(QStringLiteral("Panel7"));
    // Resizing the panel splits the two boxes again in eventFilter.
    sideBySidePanel->installEventFilter(this);
    auto* hint =
        new QLabel(QStringLiteral("Drag an image from the left thumbnails to the black boxes below..."),
                   sideBySidePanel);
    hint->setObjectName(QStringLiteral("Label1"));
    hint->setWordWrap(true); // a narrow window keeps the thumbnails whole and wraps the hint instead
    stretchLeftCheck = checkBox(sideBySidePanel, "cxCheckBox2", QStringLiteral("Stretch"),
                                QStringLiteral("Stretch the picture on the left"));
    stretchRightCheck = checkBox(sideBySidePanel, "cxCheckBox3", QStringLiteral("Stretch"),
                                 QStringLiteral("Stretch the picture on the right"));
    boxesSplitter = new QSplitter(Qt::Horizontal, sideBySidePanel);
    boxesSplitter->setObjectName(QStringLiteral("Splitter2"));
    // Makes a captioned panel in the box splitter and returns its black box, filtered here for
    // drops and resizes.
    const auto boxPanel = [this](const char* panelName, const QString& caption, const char* boxName) {
        auto* panel = new QWidget(boxesSplitter);
        panel->setObjectName(QLatin1String(panelName));
        auto* box = blackBox(panel, boxName);
        box->installEventFilter(this);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(caption, panel));
        column->addWidget(box, 1);
        return box;
    };
    leftBox = boxPanel("Panel8", QStringLiteral("Drag an image here"), "cxImage1");
    rightBox = boxPanel("Panel9", QStringLiteral("Drag an image here."), "cxImage2");
    // Toggling Stretch redraws that box from its stored image.
    connect(stretchLeftCheck, &QCheckBox::toggled, this, [this] { showSideBox(0); });
    connect(stretchRightCheck, &QCheckBox::toggled, this, [this] { showSideBox(1); });

    auto* checks = new QHBoxLayout;
    checks->addWidget(stretchLeftCheck);
    checks->addStretch(1);
    checks->addWidget(stretchRightCheck);
    auto* column = new QVBoxLayout(sideBySidePanel);
    column->addWidget(hint);
    column->addLayout(checks);
    column->addWidget(boxesSplitter, 1);
    sideBySideSplitter->setStretchFactor(1, 1);
    sideBySideSplitter->setSizes({270, 600});

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sideBySideSplitter);
}

void PhotoAlbumWindow::addStoredProperties() {
    pelmo::ui::WindowState& s = *placement;
    s.addGradient(header);
    for (QCheckBox* box :
         {stretchCheck, stretchLeftCheck, stretchRightCheck, stretchPicturesCheck, showDateCommentCheck})
        s.addBool(box->objectName() + QStringLiteral(".Checked"), [box] { return box->isChecked(); },
                  [box](bool on) { box->setChecked(on); });
    for (QRadioButton* button : {currentPersonButton, allPeopleButton, fullScreenButton, inWindowButton,
                                 automaticButton, manualButton})
        s.addBool(button->objectName() + QStringLiteral(".Checked"), [button] { return button->isChecked(); },
                  [button](bool on) {
                      // Only a stored true checks a button. A checked exclusive radio button
                      // cannot be cleared with setChecked(false); the group's other button, stored
                      // true, selects itself instead.
                      if (on) button->setChecked(true);
                  });
    // A restored value is clamped by the spin box's range of 1 to 999999.
    s.addInt(
        "dxSpinEdit1.Value", [this] { return secondsSpin->value(); },
        [this](int seconds) { secondsSpin->setValue(seconds); });
    for (QSplitter* splitter : {editorSplitter, sideBySideSplitter})
        s.addInt(
            splitter->objectName() + QStringLiteral(".Left"), [splitter] { return splitter->sizes().value(0); },
            [splitter](int width) {
                const QList<int> sizes = splitter->sizes();
                const int total = sizes.value(0) + sizes.value(1);
                // A stored left width is used only if it is positive and less than the current
                // total. With a total of 870, 300 gives {300, 570}, while 900 is ignored.
                if (width > 0 && total > width) splitter->setSizes({width, total - width});
            });
}

void PhotoAlbumWindow::buildSlideShowTab(QWidget* page) {
    const auto radio = [this](QWidget* parent, const char* name, const QString& caption) {
        auto* button = new QRadioButton(caption, parent);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    const auto group = [](QWidget* parent, const char* name, const QString& caption) {
        auto* box = new QGroupBox(caption, parent);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    auto* heading = new QLabel(QStringLiteral("Slide Show Setup"), page);
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    heading->setFont(big);

    QGroupBox* people = group(page, "cxGroupBox1", QStringLiteral("Which people do you want to see?"));
    currentPersonButton = radio(people, "cxRadioButton1", QStringLiteral("Current Person's Pictures"));
    allPeopleButton = radio(people, "cxRadioButton2", QStringLiteral("All Persons' Pictures"));
    // Defaults are the current person, automatic mode and full screen; stored settings may change
    // them as the window shows.
    currentPersonButton->setChecked(true);
    auto* peopleColumn = new QVBoxLayout(people);
    peopleColumn->addWidget(currentPersonButton);
    peopleColumn->addWidget(allPeopleButton);

    QGroupBox* mode = group(page, "cxGroupBox3", QStringLiteral("Manual or Auto"));
    automaticButton = radio(mode, "cxRadioButton5", QStringLiteral("Automatically Change Picture"));
    manualButton = radio(mode, "cxRadioButton6", QStringLiteral("Manual Mode"));
    automaticButton->setChecked(true);
    waitGroup = group(mode, "cxGroupBox2", QStringLiteral("Wait Time Between Pictures"));
    secondsSpin = new QSpinBox(waitGroup);
    secondsSpin->setObjectName(QStringLiteral("dxSpinEdit1"));
    // The minimum of 1 second keeps automatic mode from ever advancing every 0 ms.
    secondsSpin->setRange(1, 999999);
    secondsSpin->setValue(1);
    auto* wait = new QHBoxLayout(waitGroup);
    wait->addWidget(new QLabel(QStringLiteral("Number of Seconds"), waitGroup));
    wait->addWidget(secondsSpin);
    auto* modeColumn = new QVBoxLayout(mode);
    modeColumn->addWidget(automaticButton);
    modeColumn->addWidget(waitGroup);
    modeColumn->addWidget(manualButton);
    const char* keys[] = {"F1 = First", "F2 = Previous", "F3 = Next", "F4 = Last"};
    for (int i = 0; i < 4; ++i) {
        keyLabels_[i] = new QLabel(QLatin1String(keys[i]), mode);
        // Named cxLabel3 to cxLabel6.
        keyLabels_[i]->setObjectName(QStringLiteral("cxLabel%1").arg(i + 3));
        // Hidden here because automatic mode was checked above, before the toggled connections
        // below existed.
        keyLabels_[i]->hide();
        modeColumn->addWidget(keyLabels_[i]);
    }
    // Switching mode toggles both buttons; only the handler of the button turned on acts.
    connect(automaticButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) showAutomaticTiming();
    });
    connect(manualButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) showManualKeys();
    });

    QGroupBox* screen = group(page, "cxGroupBox4", QStringLiteral("Screen Options"));
    fullScreenButton = radio(screen, "cxRadioButton3", QStringLiteral("Full Screen"));
    inWindowButton = radio(screen, "cxRadioButton4", QStringLiteral("Run in Window with borders"));
    fullScreenButton->setChecked(true);
    auto* screenColumn = new QVBoxLayout(screen);
    screenColumn->addWidget(fullScreenButton);
    screenColumn->addWidget(inWindowButton);

    QGroupBox* picture = group(page, "cxGroupBox5", QStringLiteral("Picture Options"));
    stretchPicturesCheck = new QCheckBox(QStringLiteral("Stretch the Pictures"), picture);
    stretchPicturesCheck->setObjectName(QStringLiteral("cxCheckBox4"));
    showDateCommentCheck = new QCheckBox(QStringLiteral("Display Date and Comment"), picture);
    showDateCommentCheck->setObjectName(QStringLiteral("cxCheckBox5"));
    auto* start = new QPushButton(QStringLiteral("&Lights! Camera! Action!"), picture);
    start->setObjectName(QStringLiteral("cxButton1"));
    start->setToolTip(QStringLiteral("Start the Slide Show"));
    connect(start, &QPushButton::clicked, this, guarded(this, &PhotoAlbumWindow::startSlideShow));
    auto* pictureColumn = new QVBoxLayout(picture);
    pictureColumn->addWidget(stretchPicturesCheck);
    pictureColumn->addWidget(showDateCommentCheck);
    pictureColumn->addWidget(start);

    // Mode spans rows 1 and 2 beside people and screen. Row 4 and column 2 take the spare space,
    // so the groups stay at the top left.
    auto* grid = new QGridLayout(page);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(people, 1, 0);
    grid->addWidget(mode, 1, 1, 2, 1);
    grid->addWidget(screen, 2, 0);
    grid->addWidget(picture, 3, 0);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
}

// ---- Showing and closing ----

void PhotoAlbumWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window,
    // so the list is refilled only when the program itself shows the album.
    if (!event->spontaneous()) pelmo::ui::runGuarded([this] { prepareToShow(); });
}

void PhotoAlbumWindow::prepareToShow() {
    // Totals stay suppressed while the album is open; finishClosing sets the flag back to 0.
    dm_.SuppressTotals = 1;
    // While filling_ is set, showPickedPerson ignores the text changes from clear, addItems and
    // setCurrentText, so the host is not asked to pick the person who is already current.
    filling_ = true;
    personBox->clear();
    personBox->addItems(pelmo::common::personNames(dm_));
    // With no person rows the box is left blank.
    personBox->setCurrentText(dm_.PersonDB.isEmpty() ? QString()
                                                     : dm_.PersonDB.fieldByName(col::Person).asString());
    filling_ = false;
}

void PhotoAlbumWindow::done(int result) {
    // closing_ stops re-entry: a done call made while finishClosing runs returns at once.
    if (closing_) return;
    // A date typed in the grid that cannot be read keeps the album open, the text in its cell.
    if (!PictureGridView->finishEditing()) return;
    closing_ = true;
    // runGuarded keeps an error in finishClosing from skipping QDialog::done, so the dialog still
    // closes.
    pelmo::ui::runGuarded([this] { finishClosing(); });
    QDialog::done(result);
    closing_ = false;
}

void PhotoAlbumWindow::finishClosing() {
    // The order is: settle the picture edit, end total suppression, let the host check its
    // visibility, then store the settings if placement is active.
    settlePendingPicture();
    dm_.SuppressTotals = 0;
    if (mainWindow_) mainWindow_->CheckVisibility();
    if (placement->isActive()) placement->store();
}

void PhotoAlbumWindow::showPickedPerson() {
    if (filling_) return;
    const QString name = personBox->currentText();
    // An emptied box is set back to the current person's name instead of picking nobody.
    if (name.isEmpty()) {
        if (!dm_.PersonDB.isEmpty())
            personBox->setCurrentText(dm_.PersonDB.fieldByName(col::Person).asString());
        return;
    }
    if (!PictureGridView->finishEditing()) {
        // A date typed in the grid that cannot be read keeps the person whose picture it is.
        const QScopedValueRollback refilling(filling_, true);
        // QScopedValueRollback restores filling_ on return, so this reset does not pick a person
        // again.
        personBox->setCurrentText(dm_.PersonDB.fieldByName(col::Person).asString());
        return;
    }
    // A refused save throws db::Abort, which leaves before the host is asked to change person.
    settlePictureEdit(ChangedQuestion);
    if (mainWindow_) mainWindow_->PickPerson(name);
}

void PhotoAlbumWindow::settlePictureEdit(const QString& question) {
    // A date typed in the grid that cannot be read stops what asked, as a refused post does.
    if (!PictureGridView->finishEditing()) throw db::Abort();
    // Asks the question only if the Pictures table has unsaved changes; the second text is the
    // failure message.
    pelmo::common::settlePendingEdit(dm_.Pictures, question,
                                     QStringLiteral("Could not save your changes to the Pictures table."));
}

void PhotoAlbumWindow::settlePendingPicture() {
    settlePictureEdit(ChangedQuestion);
}

void PhotoAlbumWindow::settleOnTabSwitch() {
    settlePictureEdit(QStringLiteral("There are unsaved changes pending. Do you want to save those changes?"));
}

// ---- Loading ----

void PhotoAlbumWindow::loadPictureFromFile() {
    // With no person, a picture would have no owner, so no file dialog opens.
    if (dm_.PersonDB.isEmpty()) {
        Dialogs::instance().information(QStringLiteral(
            "There is no person to add a picture to. Create a new person then try again.\rTo create a new person "
            "select \"Person Database\" from the main menu and then\rclick on the + button in the navigator bar."));
        return;
    }
    pelmo::ui::FileDialogOptions options;
    options.title = QStringLiteral("Load a picture into the Photo Album");
    options.folder = pelmo::ui::ProgramFolder::filePath(QStringLiteral("Pictures"));
    options.filter = QStringLiteral("Bitmaps, jpeg, jpg (*.bmp, *.jpg, *.jpeg)|*.bmp;*.jpg; *.jpeg|JPEG Image File "
                                    "(*.jpeg)|*.jpeg|JPG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
    // A typed name without an extension gets .jpg.
    options.defaultSuffix = QStringLiteral("jpg");
    const std::optional<pelmo::ui::FileChoice> choice = Dialogs::instance().openFile(options);
    if (!choice) return;
    const QString path = choice->path;
    // The extension is uppercased, so "photo.JpG" gives "JPG".
    const QString extension = QFileInfo(path).suffix().toUpper();
    if (extension == QLatin1String("BMP")) {
        const imaging::Picture bitmap = imaging::readBitmapFile(path);
        // A bitmap is stored re-encoded as JPEG at quality 100. A read or encode failure leaves
        // jpeg empty, which is reported.
        const QByteArray jpeg = bitmap.ok() ? imaging::encodeJpeg(bitmap.image, 100) : QByteArray();
        if (jpeg.isEmpty()) {
            Dialogs::instance().error(QStringLiteral("Could not load the bmp file"));
            return;
        }
        storePicture(jpeg);
    } else if (extension == QLatin1String("JPG") || extension == QLatin1String("JPEG")) {
        // Only a whole JPEG picture is stored: anything else would show as a broken picture forever.
        QFile file(path);
        // A file that cannot be opened gives empty bytes, which isJpeg rejects.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (!imaging::isJpeg(bytes)) {
            Dialogs::instance().error(QStringLiteral("Could not load the jpg file"));
            return;
        }
        storePicture(bytes);
    } else {
        // Any other extension, such as .png, is refused with the path shown.
        Dialogs::instance().error(QStringLiteral("Could not recognize the file extension on ") + path);
    }
}

void PhotoAlbumWindow::storePicture(const QByteArray& bytes) {
    db::Table& pictures = dm_.Pictures;
    pelmo::ui::writeRowOrSay(pictures,
                             [&] {
                                 // Outside an edit, an empty table gets a new row; otherwise the
                                 // current row is edited, so loading replaces the current picture
                                 // rather than adding one.
                                 if (!pictures.editing())
                                     pictures.isEmpty() ? pictures.insert() : pictures.edit();
                                 pictures.setValue(PictureField, bytes);
                             },
                             {QStringLiteral("Could not load the picture")});
}

// ---- Side by side ----

bool PhotoAlbumWindow::eventFilter(QObject* watched, QEvent* event) {
    QWidget* rows = thumbnailView->treeView()->viewport();
    if (watched == rows) {
        // A thumbnail dragged out of the grid: its row is current from the press on.
        if (event->type() == QEvent::MouseButtonPress)
            dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A drag starts once the left button has moved at least startDragDistance. With a distance
        // of 10, moving 6 px across and 4 px down starts one.
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) &&
            (static_cast<QMouseEvent*>(event)->position().toPoint() - dragStart_).manhattanLength() >=
                QApplication::startDragDistance()) {
            auto* drag = new QDrag(rows);
            auto* mime = new QMimeData;
            // The payload is empty: the drop reads whichever Pictures row is current.
            mime->setData(RowMime, {});
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            // exec blocks until the drag ends; returning true keeps the view from also handling
            // this move.
            return true;
        }
    } else if (watched == leftBox || watched == rightBox) {
        const int box = watched == leftBox ? 0 : 1;
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            // Only drags carrying a picture row are accepted. Other drags are consumed but
            // refused.
            if (drag->mimeData()->hasFormat(RowMime)) drag->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            // The drop is guarded, so an error while reading the picture is handled here and does
            // not escape the event filter.
            pelmo::ui::runGuarded([this, box] { dropOnBox(box); });
            return true;
        }
        // A resize redraws the box, so a stretched picture follows the new size; the event still
        // reaches the base filter.
        if (event->type() == QEvent::Resize) showSideBox(box);
    } else if (watched == sideBySidePanel && event->type() == QEvent::Resize) {
        fitSideBySideBoxes();
    }
    return QDialog::eventFilter(watched, event);
}

void PhotoAlbumWindow::dropOnBox(int box) {
    db::Table& pictures = dm_.Pictures;
    QImage image;
    // An empty table or a null Picture field leaves the box cleared.
    if (!pictures.isEmpty()) {
        const db::Field& field = pictures.fieldByName(PictureField);
        const QByteArray bytes = field.isNull() ? QByteArray() : field.asBytes();
        // A picture that does not decode leaves the box empty.
        if (!bytes.isEmpty()) image = imaging::decodeJpeg(bytes).image;
    }
    // The full decoded image is kept, so stretching again always scales the original and never an
    // already scaled copy.
    sideImages_[box] = image;
    showSideBox(box);
}

void PhotoAlbumWindow::showSideBox(int box) {
    QLabel* label = box == 0 ? leftBox : rightBox;
    const bool stretch = (box == 0 ? stretchLeftCheck : stretchRightCheck)->isChecked();
    const QImage& image = sideImages_[box];
    if (image.isNull()) {
        label->clear();
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    // Stretching fits the picture to the label keeping its aspect ratio. Unstretched, it shows at
    // full size, centered.
    label->setPixmap(stretch ? pixmap.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation) : pixmap);
}

void PhotoAlbumWindow::fitSideBySideBoxes() {
    const int left = pelmo::tracker::sideBySideLeftWidth(boxesSplitter->width());
    const int total = boxesSplitter->width() - boxesSplitter->handleWidth();
    // With a splitter 606 px wide and a 5 px handle, left is 303 − 2 = 301 and total is 601,
    // giving {301, 300}. Widths that leave no room are not applied.
    if (left > 0 && total > left) boxesSplitter->setSizes({left, total - left});
    showSideBox(0);
    showSideBox(1);
}

// ---- Slide show ----

void PhotoAlbumWindow::showAutomaticTiming() {
    waitGroup->show();
    for (QLabel* label : keyLabels_)
        label->hide();
}

void PhotoAlbumWindow::showManualKeys() {
    waitGroup->hide();
    for (QLabel* label : keyLabels_)
        label->show();
}

void PhotoAlbumWindow::startSlideShow() {
    RunInWindow = inWindowButton->isChecked();
    // Owned here, so the show window is freed however startSlideShow ends.
    auto show = std::make_unique<SlideShowWindow>(dm_, RunInWindow, this);
    show->setBarVisible(showDateCommentCheck->isChecked());
    show->setStretch(stretchPicturesCheck->isChecked());

    db::Table& pictures = dm_.Pictures;
    // All persons' pictures: the range on the person is lifted for the show and put back after it,
    // however it ends, and the album starts again from the person's first picture.
    struct PersonRangeBack {
        DataModule& dm;
        bool lifted = false;
        ~PersonRangeBack() {
            if (!lifted) return;
            pelmo::ui::runGuarded([this] {
                // Puts the range back on the current person's key and moves to that person's first
                // picture.
                dm.Pictures.setRange({dm.PersonDB.fieldByName(col::Key).value()});
                dm.Pictures.first();
            });
        }
    } back{dm_};
    if (allPeopleButton->isChecked()) {
        pictures.cancelRange();
        // Set only after cancelRange has returned, so the range is put back only when it was
        // really lifted.
        back.lifted = true;
    }
    pictures.first();
    if (pictures.isEmpty()) {
        Dialogs::instance().information(QStringLiteral("The Pictures database is empty. Nothing to show. Cancelled."));
        // Returning here still runs back's destructor, restoring the person range if it was
        // lifted.
        return;
    }
    // Seconds become milliseconds: 5 gives 5000, and the maximum of 999999 gives 999999000, which
    // still fits in an int.
    if (automaticButton->isChecked()) show->advanceEvery(int(std::nearbyint(secondsSpin->value() * 1000.0)));
    // A set runShow replaces the modal exec of the show.
    runShow ? runShow(*show) : void(show->exec());
}

// ---- Reports and help ----

void PhotoAlbumWindow::report(const QStringList& arguments, const QString& runningMessage) {
    // Settles first: a refused save throws db::Abort, and the report does not start.
    settlePendingPicture();
    pelmo::common::startReport(arguments, runningMessage);
}

void PhotoAlbumWindow::showHelp() {
    // Opens the help topic named PhotoAlbum.
    pelmo::ui::HelpRouter::showTopic(QStringLiteral("PhotoAlbum"));
}
