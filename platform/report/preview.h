// The preview window: the pages in the centre, a tool bar to move between pages, zoom, search the
// text and print, archive or export what is shown, and the report's outline at the side.
#pragma once

#include "output.h"
#include "viewer.h"

#include <QDialog>
#include <QPrinter>

class QPrintPreviewWidget;
class QSpinBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(const Document& document, const ViewOptions& options, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Searches the pages' text for the search box's word, ignoring case, from the last hit (or the
    // page shown) on, round the end; goes to the hit's page and outlines it. False when not found.
    bool findNext();
    bool findPrevious();
    // The hit outlined now; page -1 when none.
    const PageMark& hit() const { return hit_; }

private:
    void showPage(int page); // 1-based
    void pageShown();
    bool find(int step);
    void fillOutline();

    const Document& document_;
    ViewOptions options_;
    QPrinter printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    PageMark hit_;
    int hitItem_ = -1;
};

} // namespace report
