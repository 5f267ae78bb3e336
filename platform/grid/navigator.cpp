/*
 * A row of tool buttons that drives the data set behind a DataSource. Each button is built from
 * the table below, and a click runs the matching data set call. updateButtons shows the buttons
 * selected by buttons_ and enables each one from the set's state. Every source signal that can
 * change that state, and every click, ends in updateButtons, so the enabled buttons follow the
 * cursor and the edit state. Errors from the data set come out through the error signal instead of
 * escaping the click.
 */
#include "navigator.h"
#include "platform/db/datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/typed_date_time.h"
#include <QHBoxLayout>
#include <QToolButton>

namespace grid {

namespace {
struct ButtonText {
    Navigator::Button button;
    const char* text;
    const char* hint;
};
// One entry per button, in screen order. The hint is the tool tip and, with its spaces removed,
// the object name: "Go To Bookmark" gives navigatorGoToBookmark.
const ButtonText Texts[] = {
    {Navigator::First, "|<", "First"},
    {Navigator::PriorPage, "<<", "Prior Page"},
    {Navigator::Prior, "<", "Prior"},
    {Navigator::Next, ">", "Next"},
    {Navigator::NextPage, ">>", "Next Page"},
    {Navigator::Last, ">|", "Last"},
    {Navigator::Insert, "+", "Insert"},
    {Navigator::Delete, "-", "Delete"},
    {Navigator::Edit, "^", "Edit"},
    {Navigator::Post, "\u2713", "Post"},
    {Navigator::Cancel, "x", "Cancel"},
    {Navigator::Refresh, "\u21bb", "Refresh"},
    {Navigator::SetBookmark, "\u2691", "Bookmark"},
    {Navigator::GotoBookmark, "\u21b7", "Go To Bookmark"},
};
} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonText& t : Texts) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(t.text));
        b->setToolTip(QString::fromLatin1(t.hint));
        b->setObjectName(QStringLiteral("navigator") + QString::fromLatin1(t.hint).remove(u' '));
        b->setAutoRaise(true);
        const Button which = t.button;
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        // Its Cancel gives up what is being typed in the row, as Escape does, whatever it shows.
        if (which == Cancel) pelmo::ui::markAsCancel(*b, pelmo::ui::Cancels::Row);
        layout->addWidget(b);
        tools_.emplace_back(which, b);
    }
    layout->addStretch();
    updateButtons();
}

void Navigator::setDataSource(db::DataSource* source) {
    // Every connection from the old source to this widget is dropped, so its signals no longer
    // update these buttons.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        // The pointer is cleared when the source is destroyed, which keeps updateButtons and click
        // from reaching a deleted object.
        connect(source_, &QObject::destroyed, this, [this] { source_ = nullptr; });
        for (auto signal :
             {&db::DataSource::stateChanged, &db::DataSource::scrolled, &db::DataSource::dataChanged})
            connect(source_, signal, this, &Navigator::updateButtons);
        connect(source_, &db::DataSource::activeChanged, this, &Navigator::updateButtons);
    }
    updateButtons();
}

void Navigator::setButtons(Buttons buttons) {
    buttons_ = buttons;
    updateButtons();
}

// A linear search of tools_; null for a value that has no entry in the table.
QToolButton* Navigator::button(Button which) const {
    for (const auto& [b, tool] : tools_)
        if (b == which) return tool;
    return nullptr;
}

void Navigator::updateButtons() {
    db::DataSet* ds = source_ ? source_->dataSet() : nullptr;
    const bool active = ds && ds->active();
    const bool editing = active && ds->editing();
    const bool empty = !active || ds->isEmpty();
    const bool browse = active && !editing;
    // Nothing lies before the first row or after the last, also before a move past them was tried.
    const int position = browse && !empty ? ds->currentPosition() : -1;
    // position is -1 when not browsing or when the set is empty, which makes both atFirst and
    // atLast true and disables every move. With 5 records at position 4, atLast holds before eof
    // is set.
    const bool atFirst = position <= 0 || ds->bof();
    const bool atLast = position < 0 || position >= ds->recordCount() - 1 || ds->eof();
    for (const auto& [which, tool] : tools_) {
        tool->setVisible(buttons_ & which);
        bool enabled = false;
        switch (which) {
        case First:
        case Prior:
        case PriorPage:
            enabled = !atFirst;
            break;
        case Next:
        case Last:
        case NextPage:
            enabled = !atLast;
            break;
        case SetBookmark:
            enabled = browse && !empty;
            break;
        case GotoBookmark:
            // A bookmark counts only in the data set it was taken in, so switching sources
            // disables this button.
            enabled = browse && !empty && bookmarkedIn_ == ds && bookmark_ >= 0;
            break;
        case Insert:
        case Refresh:
            enabled = browse;
            break;
        case Delete:
        case Edit:
            enabled = browse && !empty;
            break;
        case Post:
        case Cancel:
            enabled = editing;
            break;
        default:
            break;
        }
        tool->setEnabled(enabled);
    }
}

void Navigator::click(Button which) {
    db::DataSet* ds = source_ ? source_->dataSet() : nullptr;
    // With no active data set nothing runs: the buttons are not updated and clicked is not
    // emitted.
    if (!ds || !ds->active()) return;
    try {
        switch (which) {
        case First:
            ds->first();
            break;
        case Prior:
            ds->prior();
            break;
        case Next:
            ds->next();
            break;
        case Last:
            ds->last();
            break;
        case PriorPage:
            ds->moveBy(-pageSize_);
            break;
        case NextPage:
            ds->moveBy(pageSize_);
            break;
        case SetBookmark:
            bookmark_ = ds->bookmark();
            bookmarkedIn_ = ds;
            break;
        case GotoBookmark:
            // A row deleted since it was marked leaves the cursor where it is.
            if (bookmarkedIn_ == ds && bookmark_ >= 0) ds->gotoBookmark(bookmark_);
            break;
        case Insert:
            ds->insert();
            break;
        case Delete:
            // When confirmation is on and the user cancels the dialog, nothing is removed.
            if (!confirmDelete_ || pelmo::ui::Dialogs::instance().okCancel(QStringLiteral("Delete record?")))
                ds->remove();
            break;
        case Edit:
            ds->edit();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            ds->cancel();
            break;
        case Refresh:
            ds->refresh();
            break;
        default:
            break;
        }
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        // An Abort, caught just above, ends the action quietly, while other data set errors go out
        // as this signal. In both cases the buttons are refreshed and clicked still follows.
        emit error(e.message());
    }
    updateButtons();
    emit clicked(which);
}

} // namespace grid
