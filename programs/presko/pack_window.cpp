#include "programs/presko/pack_window.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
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

const char* const kInstructions =
    "To Pack and Re-Index the database, click on the \"Pack Tables\" button.\r\n"
    "If the status says \"Not Connected\" or you get an error, you might try this:\r\n"
    " 1) Find the directory where Corvanne  is installed using the \r\n"
    "     drive and directory navigators below. \r\n"
    " 2) Double Click on the subfolder called \"\\data\" in the Directory box. \r\n"
    "    The path will be displayed under the \"Selected Directory\" label.\r\n"
    " 3) Try the \"Pack Tables\" button again.";

// The artwork at the top: a stack of tables pressed together under a banner.
QPixmap artwork() {
    const QSize size(560, 84);
    QPixmap pixmap(size);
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
        QPainterPath side;
        side.addRect(QRectF(x, y + 7, 56, 14));
        side.addEllipse(QRectF(x, y + 14, 56, 14));
        p.setBrush(colour.darker(130));
        p.drawPath(side.simplified());
        p.setBrush(colour);
        p.drawEllipse(QRectF(x, y, 56, 14));
    };
    disc(28, 52, QColor(0xf4, 0xd0, 0x3f));
    disc(28, 38, QColor(0xf4, 0xd0, 0x3f));
    disc(28, 24, QColor(0x9a, 0xe6, 0x3a));
    p.setBrush(Qt::white);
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

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("ADS Table Pack and Index Repair"));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    Image1 = ui::newLabel(central, QStringLiteral("Image1"));
    Image1->setPixmap(artwork());
    Image1->setAlignment(Qt::AlignCenter);

    Label1 = ui::newLabel(central, QStringLiteral("Label1"),
                          ui::Dialogs::displayText(QLatin1String(kInstructions)));
    Label1->setTextFormat(Qt::PlainText);

    cxButton1 = new QPushButton(QStringLiteral("Pack Tables"), central);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setMinimumSize(140, 34);
    cxButton1->setStyleSheet(QStringLiteral("QPushButton { background: yellow; color: black; border: 1px solid #808000;"
                                            " border-radius: 4px; padding: 4px 14px; }"
                                            " QPushButton:hover { background: lime; }"
                                            " QPushButton:disabled { color: #808080; }"));

    Gauge1 = new QProgressBar(central);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 0);
    Gauge1->setValue(0);
    Gauge1->hide();

    Label2 = ui::newLabel(central, QStringLiteral("Label2"), QStringLiteral("Selected Directory:"));
    Label5 = ui::newLabel(central, QStringLiteral("Label5"));
    QFont bold = Label5->font();
    bold.setBold(true);
    Label5->setFont(bold);
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label3 = ui::newLabel(central, QStringLiteral("Label3"), QStringLiteral("Status:"));
    Label4 = ui::newLabel(central, QStringLiteral("Label4"), QStringLiteral("_____"));
    Label4->setTextFormat(Qt::PlainText);

    Label6 = ui::newLabel(central, QStringLiteral("Label6"), QStringLiteral("Drive:"));
    DriveComboBox1 = new QComboBox(central);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    Label7 = ui::newLabel(central, QStringLiteral("Label7"), QStringLiteral("Directory:"));
    DirectoryListBox1 = new QTreeWidget(central);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setHeaderHidden(true);
    DirectoryListBox1->setColumnCount(1);
    DirectoryListBox1->setExpandsOnDoubleClick(false);
    Label8 = ui::newLabel(central, QStringLiteral("Label8"),
                          QStringLiteral("Files: (you should see *.adt files here)"));
    FileListBox1 = new QListWidget(central);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));

    auto* top = new QHBoxLayout;
    top->addWidget(cxButton1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto* selected = new QGridLayout;
    selected->addWidget(Label2, 0, 0);
    selected->addWidget(Label5, 0, 1);
    selected->addWidget(Label3, 1, 0);
    selected->addWidget(Label4, 1, 1);
    selected->setColumnStretch(1, 1);
    auto* folders = new QVBoxLayout;
    folders->addWidget(Label6);
    folders->addWidget(DriveComboBox1);
    folders->addWidget(Label7);
    folders->addWidget(DirectoryListBox1, 1);
    auto* files = new QVBoxLayout;
    files->addWidget(Label8);
    files->addWidget(FileListBox1, 1);
    auto* browse = new QHBoxLayout;
    browse->addLayout(folders, 3);
    browse->addLayout(files, 2);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(Image1);
    layout->addLayout(top);
    layout->addWidget(Gauge1);
    layout->addLayout(selected);
    layout->addLayout(browse, 1);

    QAction* about = menuBar()->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("About1"));
    QAction* exit = menuBar()->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));

    connect(cxButton1, &QPushButton::clicked, this, ui::guarded(this, &TForm1::cxButton1Click));
    connect(about, &QAction::triggered, this, ui::guarded(this, &TForm1::About1Click));
    connect(exit, &QAction::triggered, this, ui::guarded(this, &TForm1::Exit1Click));
    connect(DriveComboBox1, &QComboBox::activated, this, ui::guarded(this, &TForm1::DriveComboBox1Change));
    connect(DirectoryListBox1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { ui::runGuarded([&] { DirectoryListBox1DblClick(item); }); });

    fillDrives();
    resize(640, 660);
}

TForm1::~TForm1() = default;

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) ui::runGuarded([this] { FormShow(); });
}

void TForm1::FormShow() {
    setDirectory(ui::ProgramFolder::filePath(QStringLiteral("data")));
}

void TForm1::setDirectory(const QString& folder) {
    directory_ = QDir::cleanPath(QDir(folder).absolutePath());
    Label5->setText(QDir::toNativeSeparators(directory_));
    // The drive whose root holds the folder: the longest root that begins its path.
    int drive = -1;
    qsizetype longest = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        const bool holds = directory_ == root || directory_.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (holds && root.size() > longest) {
            drive = i;
            longest = root.size();
        }
    }
    DriveComboBox1->setCurrentIndex(drive);
    fillFolders();
    fillFiles();
}

void TForm1::fillDrives() {
    DriveComboBox1->clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo& volume : std::as_const(volumes)) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        DriveComboBox1->addItem(name == root || name.isEmpty() ? root : QStringLiteral("%1  [%2]").arg(root, name), root);
    }
}

// The folders from the drive's root down to the folder in force, open, and the folders in it.
void TForm1::fillFolders() {
    DirectoryListBox1->clear();
    const QStyle* look = style();
    QString root = QStringLiteral("/");
    if (DriveComboBox1->currentIndex() >= 0) root = DriveComboBox1->currentData().toString();
    auto* item = new QTreeWidgetItem(DirectoryListBox1, {QDir::toNativeSeparators(root)});
    item->setData(0, Qt::UserRole, root);
    item->setIcon(0, look->standardIcon(QStyle::SP_DirOpenIcon));
    QString path = root;
    const QStringList below = QDir(root).relativeFilePath(directory_).split(u'/', Qt::SkipEmptyParts);
    for (const QString& name : below) {
        if (name == u".") continue;
        path = QDir(path).filePath(name);
        item = new QTreeWidgetItem(item, {name});
        item->setData(0, Qt::UserRole, path);
        item->setIcon(0, look->standardIcon(QStyle::SP_DirOpenIcon));
    }
    QTreeWidgetItem* current = item;
    const QFileInfoList children =
        QDir(directory_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& child : children) {
        auto* folder = new QTreeWidgetItem(current, {child.fileName()});
        folder->setData(0, Qt::UserRole, child.absoluteFilePath());
        folder->setIcon(0, look->standardIcon(QStyle::SP_DirIcon));
    }
    DirectoryListBox1->expandAll();
    DirectoryListBox1->setCurrentItem(current);
}

void TForm1::fillFiles() {
    FileListBox1->clear();
    QStringList tables;
    try {
        tables = packer::tableFiles(directory_);
    } catch (const std::exception&) {
        // A folder that cannot be read shows no tables; packing it says why.
    }
    tables.sort(Qt::CaseInsensitive);
    FileListBox1->addItems(tables);
}

void TForm1::DriveComboBox1Change(int index) {
    if (index >= 0) setDirectory(DriveComboBox1->itemData(index).toString());
}

void TForm1::DirectoryListBox1DblClick(QTreeWidgetItem* item) {
    if (item) setDirectory(item->data(0, Qt::UserRole).toString());
}

void TForm1::cxButton1Click() {
    packer_.packTables(directory_, *this);
}

void TForm1::About1Click() {
    ui::Dialogs::instance().information(
        QStringLiteral("This program packs and re-indexes all tables in the database.\r\r"
                       "It is the table packer of Corvanne 14.6: it gives back the room of deleted rows\r"
                       "and rebuilds the indexes of every table in the chosen folder.\r"
                       "Close Corvanne 14.6 and its reporting program first: a table that is open\r"
                       "cannot be packed, and a table that cannot be packed is left as it was."));
}

void TForm1::Exit1Click() {
    close();
}

void TForm1::showMessage(const QString& text) {
    ui::Dialogs::instance().information(text);
}

void TForm1::setStatus(const QString& text) {
    Label4->setText(text);
}

void TForm1::setPacking(bool packing) {
    Gauge1->setVisible(packing);
    cxButton1->setEnabled(!packing);
}

void TForm1::setProgressMaximum(int maximum) {
    Gauge1->setRange(0, maximum);
}

void TForm1::setProgress(int position) {
    Gauge1->setValue(position);
}

void TForm1::processEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace pelmo::presko
