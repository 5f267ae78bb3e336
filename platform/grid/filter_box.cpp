/*
 * Shows the grid view's filter as one line of text above the view: a button that clears it, a
 * check box that turns it on and off, and a button that opens the builder. Each control writes
 * back through the view's setFilter. refresh() reads the filter back into the controls and is what
 * keeps them in step with the view.
 */
#include "filter_box.h"

#include "filter_text.h"
#include "grid_model.h"
#include "grid_view.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace grid {

FilterBox::FilterBox(GridView* view) : QWidget(view), view_(view) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 1, 4, 1);
    clear_ = new QToolButton(this);
    clear_->setText(QStringLiteral("x"));
    clear_->setToolTip(QStringLiteral("Clear the filter"));
    clear_->setAutoRaise(true);
    active_ = new QCheckBox(this);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    auto* customize = new QToolButton(this);
    customize->setText(QStringLiteral("Customize..."));
    customize->setAutoRaise(true);
    h->addWidget(clear_);
    h->addWidget(active_);
    h->addWidget(text_, 1);
    h->addWidget(customize);
    connect(clear_, &QToolButton::clicked, this, [this] { view_->setFilter({}, false); });
    connect(active_, &QCheckBox::toggled, this, [this](bool on) {
        // Only a real change reaches the view, so the box being set to the state the view already
        // has costs nothing.
        if (on != view_->filterActive_) view_->setFilter(view_->filter(), on);
    });
    connect(customize, &QToolButton::clicked, view_, &GridView::showFilterBuilder);
}

void FilterBox::refresh() {
    // Setting the box here must not come back through toggled as a new setFilter call.
    const QSignalBlocker block(active_);
    active_->setChecked(view_->filterActive_);
    text_->setText(filterText(view_->filter(), [this](const QString& column) {
        // Column names in the filter are shown by their header captions.
        return view_->model()->headerData(view_->columnIndex(column), Qt::Horizontal).toString();
    }));
    // With no filter there is nothing to show, so the whole box is hidden.
    setVisible(!view_->filter().isEmpty());
}

} // namespace grid
