/*
 * Builds and runs the packing window: a picture, instructions, the Pack Tables button, a progress
 * bar, the selected folder and status, and drive, folder and file browsers whose choices all end
 * in setDirectory. setDirectory stores the cleaned absolute folder, picks the drive that holds it,
 * and refills the folder tree and table list from it; showing the window sets it to the program's
 * data folder. Pack Tables hands that folder and the window itself, as the packer's view, to
 * TablePacker. The packer then drives the pass through the PackView overrides at the end of the
 * file: messages, status text, progress, button state and the button's look once the pass ends.
 */
#include "programs/presko/pack_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/menu_table.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

namespace pelmo::presko {

namespace {

// Shown as plain text in the label beside the button after going through ui::Dialogs::displayText;
// the window's tests expect its \r\n line ends to arrive as \n.
const char* const kInstructions =
    "To Pack and Re-Index the database, click on the \"Pack Tables\" button.\r\n"
    "If the status says \"Not Connected\" or you get an error, you might try this:\r\n"
    " 1) Find the directory where Corvanne  is installed using the \r\n"
    "     drive and directory navigators below. \r\n"
    " 2) Double Click on the subfolder called \"data\" in the Directory box. \r\n"
    "    The path will be displayed under the \"Selected Directory\" label.\r\n"
    " 3) Try the \"Pack Tables\" button again.";

// The artwork at the top: a stack of tables pressed together under a banner.
QPixmap artwork() {
    // The picture is drawn once into a 560 by 84 pixmap, and every coordinate below is in that
    // space; the text boxes start at x 140, right of the discs and the arrow, and end 10 pixels
    // short of the right edge.
    const QSize size(560, 84);
    QPixmap pixmap(size);
    // Transparent, so the corners outside the rounded banner stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), 0);
    sky.setColorAt(0, QColor(0x1f, 0x3a, 0x68));
    sky.setColorAt(1, QColor(0x2e, 0x8b, 0x8b));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 10, 10);
    // Three discs of a database, the top one lifted by the press.
    const auto disc = [&](qreal x, qreal y, const QColor& colour) {
        // Each disc is a cylinder 56 wide: a body from y+7 to y+21 united with an ellipse from
        // y+14 to y+28 for its curved bottom, merged into one outline by simplified and filled a
        // shade darker, with the top ellipse from y to y+14 drawn over it.
        QPainterPath side;
        side.addRect(QRectF(x, y + 7, 56, 14));
        side.addEllipse(QRectF(x, y + 14, 56, 14));
        p.setBrush(colour.darker(130));
        p.drawPath(side.simplified());
        p.setBrush(colour);
        p.drawEllipse(QRectF(x, y, 56, 14));
    };
    // Drawn bottom to top, 14 apart, so each disc covers the top of the one below; the lowest body
    // ends at 52+28 = 80, inside the 84-pixel height.
    disc(28, 52, QColor(0xf4, 0xd0, 0x3f));
    disc(28, 38, QColor(0xf4, 0xd0, 0x3f));
    disc(28, 24, QColor(0x9a, 0xe6, 0x3a));
    p.setBrush(Qt::white);
    // A downward arrow beside the stack: shaft from x 98 to 112, head from 88 to 122, tip at (105,
    // 62).
    QPainterPath arrow;
    arrow.moveTo(98, 14);
    arrow.lineTo(112, 14);
    arrow.lineTo(112, 42);
    arrow.lineTo(122, 42);
    arrow.lineTo(105, 62);
    arrow.lineTo(88, 42);
    arrow.lineTo(98, 42);
    arrow.closeSubpath();
    p.drawPath(arrow);
    // Both text fonts start from the application font, so only size and weight are set here.
    QFont title = QApplication::font();
    title.setPointSize(17);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(140, 10, size.width() - 150, 38), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Table Pack and Index Repair"));
    QFont line = QApplication::font();
    line.setPointSize(10);
    p.setFont(line);
    p.setPen(QColor(0xe8, 0xf0, 0xf8));
    p.drawText(QRectF(140, 46, size.width() - 150, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Corvanne 14.6 data folder"));
    return pixmap;
}

} // namespace

PackWindow::PackWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("ADS Table Pack and Index Repair"));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    // Object names such as Image1 and cxButton1 are how the tests find each widget through
    // findChild; renaming one breaks them.
    artworkLabel = ui::newLabel(central, QStringLiteral("Image1"));
    artworkLabel->setPixmap(artwork());
    artworkLabel->setAlignment(Qt::AlignCenter);

    instructionsLabel = ui::newLabel(central, QStringLiteral("Label1"),
                                     ui::Dialogs::displayText(QLatin1String(kInstructions)));
    // Plain text, so the quotes and line breaks of the instructions show as written and are not
    // read as rich text.
    instructionsLabel->setTextFormat(Qt::PlainText);

    packButton = new QPushButton(QStringLiteral("Pack Tables"), central);
    packButton->setObjectName(QStringLiteral("cxButton1"));
    packButton->setMinimumSize(140, 34);
    // Yellow, lime under the mouse; after a click that did not pack every table, orange under the
    // mouse or not, so that the lime of a pass that worked is never seen for one that stopped.
    packButton->setStyleSheet(
        QStringLiteral("QPushButton { background: yellow; color: black; border: 1px solid #808000;"
                       " border-radius: 4px; padding: 4px 14px; }"
                       " QPushButton:hover { background: lime; }"
                       " QPushButton[stopped=\"true\"] { background: #ffa040; border-color: #a05000; }"
                       " QPushButton[stopped=\"true\"]:hover { background: #ff8020; }"
                       " QPushButton:disabled { color: #808080; }"));

    progressBar = new QProgressBar(central);
    progressBar->setObjectName(QStringLiteral("Gauge1"));
    // A range of 0 to 0 makes the bar a busy indicator until a pass calls setProgressMaximum; it
    // stays hidden until setPacking(true).
    progressBar->setRange(0, 0);
    progressBar->setValue(0);
    progressBar->hide();

    selectedFolderCaption =
        ui::newLabel(central, QStringLiteral("Label2"), QStringLiteral("Selected Directory:"));
    selectedFolderLabel = ui::newLabel(central, QStringLiteral("Label5"));
    QFont bold = selectedFolderLabel->font();
    bold.setBold(true);
    selectedFolderLabel->setFont(bold);
    selectedFolderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusCaption = ui::newLabel(central, QStringLiteral("Label3"), QStringLiteral("Status:"));
    // Underscores until a pass writes its first status through setStatus; the tests expect exactly
    // this text on a fresh window.
    statusLabel = ui::newLabel(central, QStringLiteral("Label4"), QStringLiteral("_____"));
    statusLabel->setTextFormat(Qt::PlainText);

    driveCaption = ui::newLabel(central, QStringLiteral("Label6"), QStringLiteral("Drive:"));
    driveBox = new QComboBox(central);
    driveBox->setObjectName(QStringLiteral("DriveComboBox1"));
    folderCaption = ui::newLabel(central, QStringLiteral("Label7"), QStringLiteral("Directory:"));
    folderTree = new QTreeWidget(central);
    folderTree->setObjectName(QStringLiteral("DirectoryListBox1"));
    folderTree->setHeaderHidden(true);
    folderTree->setColumnCount(1);
    // A double click opens the folder through openFolder rather than folding the tree, which
    // fillFolders keeps fully expanded.
    folderTree->setExpandsOnDoubleClick(false);
    filesCaption = ui::newLabel(central, QStringLiteral("Label8"),
                                QStringLiteral("Files: (you should see *.adt files here)"));
    fileList = new QListWidget(central);
    fileList->setObjectName(QStringLiteral("FileListBox1"));

    // The button keeps to the top of its row while the instructions take the spare width; below
    // come the bar, the folder and status grid, and the browsers, which get all extra height,
    // folders and files sharing it 3 to 2.
    auto* top = new QHBoxLayout;
    top->addWidget(packButton, 0, Qt::AlignTop);
    top->addWidget(instructionsLabel, 1);
    auto* selected = new QGridLayout;
    selected->addWidget(selectedFolderCaption, 0, 0);
    selected->addWidget(selectedFolderLabel, 0, 1);
    selected->addWidget(statusCaption, 1, 0);
    selected->addWidget(statusLabel, 1, 1);
    selected->setColumnStretch(1, 1);
    auto* folders = new QVBoxLayout;
    folders->addWidget(driveCaption);
    folders->addWidget(driveBox);
    folders->addWidget(folderCaption);
    folders->addWidget(folderTree, 1);
    auto* files = new QVBoxLayout;
    files->addWidget(filesCaption);
    files->addWidget(fileList, 1);
    auto* browse = new QHBoxLayout;
    browse->addLayout(folders, 3);
    browse->addLayout(files, 2);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(artworkLabel);
    layout->addLayout(top);
    layout->addWidget(progressBar);
    layout->addLayout(selected);
    layout->addLayout(browse, 1);

    // The menu commands carry the object names About1 and Exit1, which the tests trigger.
    ui::addEntries(
        this, menuBar(),
        {
            ui::command(QStringLiteral("About1"), QStringLiteral("&About"), [this] { showAbout(); }),
            ui::command(QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { closeWindow(); }),
        });

    connect(packButton, &QPushButton::clicked, this, ui::guarded(this, &PackWindow::packTables));
    connect(driveBox, &QComboBox::activated, this, ui::guarded(this, &PackWindow::pickDrive));
    // The column of the double click is ignored; the tree has only one column.
    connect(folderTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { ui::runGuarded([&] { openFolder(item); }); });

    // The drive list is filled only here, before any show, so setDirectory finds the roots when
    // the window first appears; volumes mounted later do not appear.
    fillDrives();
    resize(640, 660);
}

PackWindow::~PackWindow() = default;

void PackWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only a show the program asks for, not one from the window system such as a restore, resets
    // the folder to the data folder, so a folder picked by hand survives those.
    if (!event->spontaneous()) ui::runGuarded([this] { showDataFolder(); });
}

void PackWindow::showDataFolder() {
    setDirectory(ui::ProgramFolder::filePath(QStringLiteral("data")));
}

void PackWindow::setDirectory(const QString& folder) {
    // Cleaned and absolute, so the prefix test against drive roots and the relative path in
    // fillFolders both see one spelling of the folder.
    directory_ = QDir::cleanPath(QDir(folder).absolutePath());
    selectedFolderLabel->setText(QDir::toNativeSeparators(directory_));
    // The drive whose root holds the folder: the longest root that begins its path.
    int drive = -1;
    // The longest match wins, so a nested mount beats its parent: with roots "/" and "/home", the
    // folder "/home/u/data" matches both and "/home" is picked, 5 characters against 1.
    qsizetype longest = -1;
    for (int i = 0; i < driveBox->count(); ++i) {
        const QString root = driveBox->itemData(i).toString();
        // A root that does not end in a slash gets one, so "/home" does not claim "/home2/x"; the
        // equality test covers the root itself.
        const bool holds = directory_ == root || directory_.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > longest) {
            drive = i;
            longest = root.size();
        }
    }
    // With no drive found the index is -1, which leaves the box without a selection and makes
    // fillFolders fall back to "/".
    driveBox->setCurrentIndex(drive);
    fillFolders();
    fillFiles();
}

void PackWindow::fillDrives() {
    driveBox->clear();
    // Sorted by root path so the list keeps one order from run to run; volumes that are not valid
    // or not ready are left out.
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo& volume : std::as_const(volumes)) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        // The text adds the volume's name in brackets only when it is not empty and differs from
        // the root; the item's data is always the bare root, which setDirectory and pickDrive
        // read.
        driveBox->addItem(name == root || name.isEmpty() ? root : QStringLiteral("%1  [%2]").arg(root, name),
                          root);
    }
}

// The folders from the drive's root down to the folder in force, open, and the folders in it.
void PackWindow::fillFolders() {
    // The tree holds only the chain from the drive root down to the folder in force, plus that
    // folder's own subfolders; each item keeps its full path under Qt::UserRole for openFolder.
    folderTree->clear();
    const QStyle* look = style();
    QString root = QStringLiteral("/");
    if (driveBox->currentIndex() >= 0) root = driveBox->currentData().toString();
    auto* item = new QTreeWidgetItem(folderTree, {QDir::toNativeSeparators(root)});
    item->setData(0, Qt::UserRole, root);
    item->setIcon(0, look->standardIcon(QStyle::SP_DirOpenIcon));
    QString path = root;
    // For root "/home" and folder "/home/u/data" this gives ["u", "data"], and the loop adds
    // "/home/u" and then "/home/u/data" under the root item.
    const QStringList below = QDir(root).relativeFilePath(directory_).split(u'/', Qt::SkipEmptyParts);
    for (const QString& name : below) {
        // When the folder is the root itself the relative path is ".", which must add no level.
        if (name == u".") continue;
        path = QDir(path).filePath(name);
        item = new QTreeWidgetItem(item, {name});
        item->setData(0, Qt::UserRole, path);
        item->setIcon(0, look->standardIcon(QStyle::SP_DirOpenIcon));
    }
    // The deepest item is the folder in force; its subfolders go under it with the closed-folder
    // icon, sorted by name ignoring case.
    QTreeWidgetItem* current = item;
    const QFileInfoList children =
        QDir(directory_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& child : children) {
        auto* folder = new QTreeWidgetItem(current, {child.fileName()});
        folder->setData(0, Qt::UserRole, child.absoluteFilePath());
        folder->setIcon(0, look->standardIcon(QStyle::SP_DirIcon));
    }
    // Expanded and made current so the whole chain is open and the selected folder is highlighted;
    // the tests read currentItem to check it.
    folderTree->expandAll();
    folderTree->setCurrentItem(current);
}

void PackWindow::fillFiles() {
    fileList->clear();
    QStringList tables;
    try {
        tables = packer::tableFiles(directory_);
    } catch (const std::exception&) {
        // A folder that cannot be read shows no tables; packing it says why.
    }
    // Sorted ignoring case here, so the order does not depend on how the folder lists its files;
    // the tests compare against that order.
    tables.sort(Qt::CaseInsensitive);
    fileList->addItems(tables);
}

void PackWindow::pickDrive(int index) {
    // An index below zero is ignored; otherwise the drive's root becomes the folder.
    if (index >= 0) setDirectory(driveBox->itemData(index).toString());
}

void PackWindow::openFolder(QTreeWidgetItem* item) {
    // A null item is ignored; otherwise the path stored by fillFolders becomes the folder.
    if (item) setDirectory(item->data(0, Qt::UserRole).toString());
}

void PackWindow::packTables() {
    // The packer works on the folder in force and reports back through the PackView overrides
    // below.
    packer_.packTables(directory_, *this);
}

void PackWindow::showAbout() {
    ui::Dialogs::instance().information(
        QStringLiteral("This program packs and re-indexes all tables in the database.\r\r"
                       "It is the table packer of Corvanne 14.6: it gives back the room of deleted rows\r"
                       "and rebuilds the indexes of every table in the chosen folder.\r"
                       "Close Corvanne 14.6 and its reporting program first: a table that is open\r"
                       "cannot be packed, and a table that cannot be packed is left as it was."));
}

void PackWindow::closeWindow() {
    close();
}

void PackWindow::showMessage(const QString& text) {
    ui::Dialogs::instance().information(text);
}

void PackWindow::setStatus(const QString& text) {
    statusLabel->setText(text);
}

void PackWindow::setPacking(bool packing) {
    // Shown and disabled together, so while a pass runs the button cannot start another.
    progressBar->setVisible(packing);
    packButton->setEnabled(!packing);
}

void PackWindow::setProgressMaximum(int maximum) {
    // Replaces the 0-to-0 busy range with a real one; the tests see the packer set the table count
    // less one.
    progressBar->setRange(0, maximum);
}

void PackWindow::setProgress(int position) {
    progressBar->setValue(position);
}

void PackWindow::passEnded(bool complete) {
    // True after a pass that did not pack every table, matching the style sheet's [stopped="true"]
    // rules; a complete pass sets it back to false, and the lime hover returns.
    packButton->setProperty("stopped", !complete);
    // A style sheet reads a property when the widget is polished.
    packButton->style()->unpolish(packButton);
    packButton->style()->polish(packButton);
    packButton->update();
}

void PackWindow::processEvents() {
    // Lets repaints run during a pass so the status and bar update, while clicks and keys wait
    // until it is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace pelmo::presko
