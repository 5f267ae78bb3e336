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
    setWindowFlag(Qt::WindowStaysOnTopHint);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setToolTip(QStringLiteral("Double-Click on a link to go to link"));
    ListBox1->addItems(starterLinks());

    Label1 = new QLabel(QStringLiteral("Weblink (URL)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);

    cxButton1 = pelmo::ui::newButton(this, "cxButton1", "&Add",
                                     "Add the Weblink to the list below (save for future use)");
    cxButton2 = pelmo::ui::newButton(this, "cxButton2", "&Delete", "Delete this link from the list below");
    cxButton3 = pelmo::ui::newButton(this, "cxButton3", "&Go To Link",
                                     "Open the default browser and go to the link displayed below. ");
    cxButton4 = pelmo::ui::newButton(this, "cxButton4", "&Close");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cxButton1, cxButton2, cxButton3})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cxButton4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    layout->addWidget(ListBox1, 1);

    connect(ListBox1, &QListWidget::itemClicked, this, &WebLinksDialog::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            pelmo::ui::guarded(this, &WebLinksDialog::ListBox1DblClick));
    connect(cxButton1, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &WebLinksDialog::cxButton1Click));
    connect(cxButton2, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &WebLinksDialog::cxButton2Click));
    connect(cxButton3, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &WebLinksDialog::cxButton3Click));
    connect(cxButton4, &QPushButton::clicked, this,
            pelmo::ui::guarded(this, &WebLinksDialog::cxButton4Click));

    FormStorage1 = new pelmo::ui::WindowState(this);
    FormStorage1->setIniFile(pelmo::ui::ProgramFolder::filePath(QStringLiteral("pm146ExTable.ini")));
    FormStorage1->addItems(ListBox1);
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

void WebLinksDialog::ListBox1Click(QListWidgetItem* item) {
    if (item) Edit1->setText(item->text());
}

void WebLinksDialog::ListBox1DblClick(QListWidgetItem* item) {
    ListBox1Click(item);
    cxButton3Click();
}

void WebLinksDialog::cxButton1Click() {
    const QString text = Edit1->text();
    if (text.isEmpty() || text == QLatin1String(" ")) return;
    ListBox1->addItem(text);
}

void WebLinksDialog::cxButton2Click() {
    if (ListBox1->count() == 0) return;
    QListWidgetItem* focused = ListBox1->currentItem();
    if (focused && focused->isSelected()) {
        delete ListBox1->takeItem(ListBox1->row(focused));
        return;
    }
    pelmo::ui::Dialogs::instance().information(
        QStringLiteral("You must select and address to delete by clicking on it before you can delete it."));
}

void WebLinksDialog::cxButton3Click() {
    const QString text = Edit1->text();
    if (text.isEmpty() || text == QLatin1String(" ")) {
        pelmo::ui::Dialogs::instance().information(
            QStringLiteral("You must select a www address to go to by clicking on it in the listbox"));
        return;
    }
    pelmo::ui::openUrl(text); // as with any link, a desktop that cannot open it is not reported
}

void WebLinksDialog::cxButton4Click() {
    close();
}

namespace pelmo::common {

void ShowWebLinks(QWidget* parent) {
    WebLinksDialog window(parent);
    window.exec();
}

} // namespace pelmo::common
