/*
 * Runs a modal dialog where the user keeps a list of web addresses. Clicking an entry copies it
 * into the URL box, and the buttons add the box's text to the list, remove the selected entry, or
 * open the box's text in the desktop's browser. The URL box is the one value these actions share:
 * Go To Link and a double-click both open whatever it holds, so a double-click copies the clicked
 * entry there first. The list and the window are handed to a WindowState tied to an ini file in
 * the program folder.
 */
#include "common/links_dialog.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/links.h"
#include "platform/ui/program_folder.h"
#include "platform/ui/widgets.h"
#include "platform/ui/window_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

WebLinksDialog::WebLinksDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Formlinks"));
    setWindowTitle(QStringLiteral("Save your WWW weblinks here."));

    linkList = new QListWidget(this);
    linkList->setObjectName(QStringLiteral("ListBox1"));
    linkList->setSelectionMode(QAbstractItemView::SingleSelection);
    linkList->setToolTip(QStringLiteral("Double-Click on a link to go to link"));
    // The built-in addresses are the list's first content, before the list is handed to the
    // WindowState at the end of the constructor.
    linkList->addItems(starterLinks());

    urlLabel = new QLabel(QStringLiteral("Weblink (URL)"), this);
    urlLabel->setObjectName(QStringLiteral("Label1"));
    urlEdit = new QLineEdit(this);
    urlEdit->setObjectName(QStringLiteral("Edit1"));
    urlLabel->setBuddy(urlEdit);

    addButton = pelmo::ui::newButton(this, "cxButton1", "&Add",
                                     "Add the Weblink to the list below (save for future use)");
    deleteButton = pelmo::ui::newButton(this, "cxButton2", "&Delete", "Delete this link from the list below");
    goButton = pelmo::ui::newButton(this, "cxButton3", "&Go To Link",
                                    "Open the default browser and go to the link displayed below. ");
    closeButton = pelmo::ui::newButton(this, "cxButton4", "&Close");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addButton, deleteButton, goButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(urlLabel);
    layout->addWidget(urlEdit);
    layout->addLayout(buttons);
    layout->addWidget(linkList, 1);

    // A single click is connected directly, without guarded; it only copies the entry's text into
    // the URL box.
    connect(linkList, &QListWidget::itemClicked, this, &WebLinksDialog::linkPicked);
    // A double-click overwrites whatever was typed in the URL box with the clicked entry and then
    // opens it.
    connect(linkList, &QListWidget::itemDoubleClicked, this,
            pelmo::ui::guarded(this, &WebLinksDialog::openPickedLink));
    connect(addButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &WebLinksDialog::addLink));
    connect(deleteButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &WebLinksDialog::deleteLink));
    connect(goButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &WebLinksDialog::openLink));
    connect(closeButton, &QPushButton::clicked, this, pelmo::ui::guarded(this, &WebLinksDialog::closeLinks));

    placement = new pelmo::ui::WindowState(this);
    placement->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146ExTable.ini")));
    // This comes last, so the list already holds its starter entries when the WindowState receives
    // it.
    placement->addItems(linkList);
}

QStringList WebLinksDialog::starterLinks() {
    return {
        QStringLiteral("https://fdc.nal.usda.gov/"),
        QStringLiteral("https://www.nal.usda.gov/programs/fnic"),
        QStringLiteral("https://www.nutrition.gov/"),
        QStringLiteral("https://www.dietaryguidelines.gov/"),
        QStringLiteral("https://www.myplate.gov/"),
        QStringLiteral("https://ods.od.nih.gov/"),
        QStringLiteral("https://www.nationalacademies.org/our-work/dietary-reference-intakes"),
        QStringLiteral("https://www.canada.ca/en/health-canada/services/food-nutrition.html"),
        QStringLiteral("https://www.who.int/health-topics/nutrition"),
        QStringLiteral("https://www.eatright.org/"),
    };
}

void WebLinksDialog::linkPicked(QListWidgetItem* item) {
    if (item) urlEdit->setText(item->text());
}

void WebLinksDialog::openPickedLink(QListWidgetItem* item) {
    linkPicked(item);
    openLink();
}

void WebLinksDialog::addLink() {
    const QString text = urlEdit->text();
    // Text that is empty or exactly one space is ignored. Any other text is appended as it stands,
    // so the same address can be listed twice.
    if (text.isEmpty() || text == QLatin1String(" ")) return;
    linkList->addItem(text);
}

void WebLinksDialog::deleteLink() {
    if (linkList->count() == 0) return;
    QListWidgetItem* focused = linkList->currentItem();
    // An entry that is current but not selected does not count; the user is told to click one
    // instead.
    if (focused && focused->isSelected()) {
        // takeItem hands the item back to the caller, so it is deleted here once it leaves the
        // list.
        delete linkList->takeItem(linkList->row(focused));
        return;
    }
    pelmo::ui::Dialogs::instance().information(
        QStringLiteral("You must select and address to delete by clicking on it before you can delete it."));
}

void WebLinksDialog::openLink() {
    const QString text = urlEdit->text();
    // The same emptiness test as addLink: an empty box or a single space opens nothing.
    if (text.isEmpty() || text == QLatin1String(" ")) {
        pelmo::ui::Dialogs::instance().information(
            QStringLiteral("You must select a www address to go to by clicking on it in the listbox"));
        return;
    }
    pelmo::ui::openUrl(text); // as with any link, a desktop that cannot open it is not reported
}

void WebLinksDialog::closeLinks() {
    close();
}

namespace pelmo::common {

// The dialog lives on the stack and is destroyed when exec returns, so each call starts from the
// constructor again.
void ShowWebLinks(QWidget* parent) {
    WebLinksDialog window(parent);
    window.exec();
}

} // namespace pelmo::common
