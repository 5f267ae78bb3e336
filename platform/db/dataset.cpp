/*
 * Keeps a cursor over a view of rows, each row known by a bookmark, and turns browsing, editing,
 * filtering and locating into calls on storage operations (openStorage, buildView, readRow,
 * insertRow, updateRow, deleteRow, placeInView, dropFromView). The view is rebuilt lazily: changes
 * only mark it stale through viewValid_ and bump version_, and ensureView rebuilds it on the next
 * read and puts pos_ back on the current_ bookmark. The row under the cursor is read into row_
 * only when a value is asked for. The state moves between Inactive, Browse, Edit and Insert. Each
 * step runs the `on` handlers around it and tells observers through notify, which stays silent
 * while controls are disabled.
 */
#include "dataset.h"
#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace db {

namespace {
// currentValue returns a reference, so a closed data set needs an invalid QVariant that outlives
// the call rather than a temporary.
const QVariant& nullValue() {
    static const QVariant null;
    return null;
}
} // namespace

DataSet::DataSet(QString name) : name_(std::move(name)) {}

DataSet::~DataSet() = default;

// ---- Fields ----

quint64 DataSet::nextFieldsId() {
    // Shared by every data set and atomic, so each call yields an id never handed out before;
    // addField and clearFields take a new one so that a caller holding the old fieldsId_ can tell
    // the field list changed.
    static std::atomic<quint64> next{1};
    return next++;
}

// Both maps are built on the first lookup after addField or clearFields emptied them. The
// exact-case map is tried first, then the case-folded one. Example: with fields "Name" then
// "NAME", the second is skipped entirely, so asking "NAME" misses byName_ and the folded "name"
// returns "Name".
Field* DataSet::findField(const QString& name) const {
    if (byName_.isEmpty() && !fields_.empty()) {
        // Of names equal but for case, the first is the one found, whatever the case asked.
        for (const auto& f : fields_) {
            const QString folded = f->name().toCaseFolded();
            if (byFoldedName_.contains(folded)) continue;
            byFoldedName_.insert(folded, f.get());
            byName_.insert(f->name(), f.get());
        }
    }
    if (Field* f = byName_.value(name)) return f;
    return byFoldedName_.value(name.toCaseFolded());
}

Field& DataSet::fieldByName(const QString& name) const {
    if (Field* f = findField(name)) return *f;
    throw Error(QStringLiteral("%1: Field '%2' not found").arg(name_, name), Error::Kind::NotFound);
}

std::vector<FieldDef> DataSet::fieldDefs() const {
    std::vector<FieldDef> defs;
    defs.reserve(fields_.size());
    for (const auto& f : fields_) defs.push_back(f->def());
    return defs;
}

// Fields can change only while closed. A field's index is its place in fields_, and emptying the
// name maps and newRecord_ makes findField and initNewRecord rebuild them for the new list.
Field& DataSet::addField(const FieldDef& def) {
    if (active()) throw Error(QStringLiteral("%1: Cannot add fields to an open dataset").arg(name_));
    fields_.push_back(std::make_unique<Field>(*this, int(fields_.size()), def));
    byName_.clear();
    byFoldedName_.clear();
    newRecord_.clear();
    fieldsId_ = nextFieldsId();
    return *fields_.back();
}

void DataSet::clearFields() {
    if (active()) throw Error(QStringLiteral("%1: Cannot remove fields of an open dataset").arg(name_));
    fields_.clear();
    byName_.clear();
    byFoldedName_.clear();
    newRecord_.clear();
    fieldsId_ = nextFieldsId();
}

// While a filter function runs, probe_ points at the candidate row, so field reads answer from it
// instead of the cursor row. A closed data set answers null; otherwise the cursor row is read on
// first use.
const QVariant& DataSet::currentValue(int index) const {
    if (probe_) return (*probe_)[size_t(index)];
    if (state_ == State::Inactive) return nullValue();
    loadCurrent();
    return row_[size_t(index)];
}

// The value is swapped in, so the caller's argument comes back holding the cell's old content.
void DataSet::writeBuffer(int index, QVariant&& value, Field& field) {
    if (!editing()) notEditing();
    row_[size_t(index)].swap(value);
    noteWritten(field);
}

void DataSet::writeNumber(int index, double value, Field& field) {
    if (!editing()) notEditing();
    // The value is made in its place of the row: a double is held within the QVariant itself, so
    // making it cannot fail, and no QVariant is made and moved in for it.
    QVariant& cell = row_[size_t(index)];
    std::destroy_at(&cell);
    std::construct_at(&cell, value);
    noteWritten(field);
}

void DataSet::notEditing() const {
    throw Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name_), Error::Kind::State);
}

void DataSet::noteWritten(Field& field) {
    // modified_ is what checkBrowseMode uses to choose between post and cancel.
    modified_ = true;
    // A load writes thousands of values with controls off: no call for each one.
    if (disableCount_ > 0)
        pendingResync_ = true;
    else
        notify(DataEvent::RecordChange, &field);
}

// ---- Opening ----

void DataSet::requireActive() const {
    if (state_ == State::Inactive)
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name_),
                    Error::Kind::State);
}

// If beforeOpen or openStorage throws, the state stays Inactive. After a successful open the
// cursor is on the first row, bof is always set, and eof is set only for an empty view.
void DataSet::open() {
    if (active()) return;
    if (on.beforeOpen) on.beforeOpen(*this);
    openStorage();
    state_ = State::Browse;
    viewValid_ = false;
    // version_ grows whenever the rows of the view may have changed; dataVersion hands it out so
    // callers can tell their cached rows are stale.
    ++version_;
    pinned_ = false;
    current_ = NoBookmark;
    pos_ = -1;
    ensureView();
    setCursor(viewCount() > 0 ? 0 : -1);
    bof_ = true;
    eof_ = viewCount() == 0;
    notify(DataEvent::Opened);
    if (on.afterOpen) on.afterOpen(*this);
    fireScroll();
}

// An open edit is cancelled, not posted, before beforeClose runs.
void DataSet::close() {
    if (!active()) return;
    if (editing()) cancel();
    if (on.beforeClose) on.beforeClose(*this);
    closeStorage();
    state_ = State::Inactive;
    viewValid_ = false;
    ++version_;
    rowLoaded_ = false;
    peekBookmark_ = NoBookmark;
    current_ = NoBookmark;
    pos_ = -1;
    bof_ = eof_ = true;
    notify(DataEvent::Closed);
    if (on.afterClose) on.afterClose(*this);
}

// ---- View and cursor ----

void DataSet::invalidateView() {
    viewValid_ = false;
    // The one-row peek cache is dropped because bookmarks may stand at other positions after the
    // rebuild.
    peekBookmark_ = NoBookmark;
    ++version_;
}

// After a rebuild the cursor follows its bookmark. If the row is no longer in the view and was
// pinned by a post, the bookmark stays and only pos_ is clamped. Otherwise the cursor takes the
// row now at the clamped old position: pos_ 7 with 5 rows left gives position 4 and its bookmark.
void DataSet::ensureView() {
    if (viewValid_ || state_ == State::Inactive) return;
    buildView();
    viewValid_ = true;
    peekBookmark_ = NoBookmark;
    const int count = viewCount();
    int p = current_ == NoBookmark ? -1 : viewPosition(current_);
    if (p < 0 && pinned_) {
        pos_ = count == 0 ? -1 : std::clamp(pos_, 0, count - 1);
        return;
    }
    if (p < 0) {
        // The current row left the view: stay near where it was.
        p = count == 0 ? -1 : std::clamp(pos_, 0, count - 1);
        // During an insert, row_ holds the new row being typed, so current_ and rowLoaded_ are
        // left alone and loadCurrent will not overwrite that buffer.
        if (state_ != State::Insert) {
            current_ = p < 0 ? NoBookmark : viewBookmark(p);
            rowLoaded_ = false;
        }
    }
    pos_ = p;
    if (count == 0) bof_ = eof_ = true;
}

// The buffer is kept when the cursor stays on the same, already loaded bookmark, so an unposted
// edit survives a re-position onto its own row.
void DataSet::setCursor(int position) {
    pos_ = position;
    const Bookmark bm = position < 0 ? NoBookmark : viewBookmark(position);
    if (bm != current_ || !rowLoaded_) {
        current_ = bm;
        rowLoaded_ = false;
    }
}

// Const, yet it fills the row buffer, and readRow is non-const, hence the cast. With no current
// row the buffer becomes one invalid value per field.
void DataSet::loadCurrent() const {
    if (rowLoaded_) return;
    auto* self = const_cast<DataSet*>(this);
    if (current_ == NoBookmark) {
        row_.assign(fields_.size(), QVariant());
    } else {
        row_.resize(fields_.size());
        self->readRow(current_, row_);
    }
    rowLoaded_ = true;
}

void DataSet::fireScroll() {
    notify(DataEvent::Scroll);
    if (on.afterScroll) on.afterScroll(*this);
}

// Every move first posts or cancels an open edit, unpins a posted row and rebuilds a stale view.
void DataSet::beginMove() {
    requireActive();
    checkBrowseMode();
    pinned_ = false;
    ensureView();
}

void DataSet::first() {
    beginMove();
    if (on.beforeScroll) on.beforeScroll(*this);
    setCursor(viewCount() > 0 ? 0 : -1);
    bof_ = true;
    eof_ = viewCount() == 0;
    fireScroll();
}

// On an empty view setCursor(-1) leaves no current row and both bof and eof set.
void DataSet::last() {
    beginMove();
    if (on.beforeScroll) on.beforeScroll(*this);
    setCursor(viewCount() - 1);
    eof_ = true;
    bof_ = viewCount() == 0;
    fireScroll();
}

// Returns the rows actually moved. Nothing happens going forward at eof or back at bof. Example:
// 10 rows, pos 8, distance 5 gives target 13, clamped to 9 with eof set, and returns 1.
int DataSet::moveBy(int distance) {
    beginMove();
    const int count = viewCount();
    if (count == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return 0;
    if (on.beforeScroll) on.beforeScroll(*this);
    int target = pos_ + distance;
    bof_ = eof_ = false;
    if (target >= count) {
        target = count - 1;
        eof_ = true;
    } else if (target < 0) {
        target = 0;
        bof_ = true;
    }
    const int moved = target - pos_;
    setCursor(target);
    // After setRecNo(10) leaves eof clear, next clamps back to 9 and moves 0 rows, so afterScroll
    // runs but no Scroll event is sent.
    if (moved != 0) notify(DataEvent::Scroll);
    if (on.afterScroll) on.afterScroll(*this);
    return moved;
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

bool DataSet::isEmpty() {
    requireActive();
    ensureView();
    // A new row being inserted into an empty table counts as a row to stand on.
    return viewCount() == 0 && state_ != State::Insert;
}

int DataSet::recordCount() {
    requireActive();
    ensureView();
    return viewCount();
}

// One-based. It is 0 while closed or inserting, and an empty view (pos_ -1) also gives 0.
int DataSet::recNo() {
    if (!active() || state_ == State::Insert) return 0;
    ensureView();
    return pos_ + 1;
}

// Out-of-range numbers and the current row are ignored without running any handler.
void DataSet::setRecNo(int recNo) {
    beginMove();
    if (recNo < 1 || recNo > viewCount() || recNo == pos_ + 1) return;
    if (on.beforeScroll) on.beforeScroll(*this);
    setCursor(recNo - 1);
    bof_ = eof_ = false;
    fireScroll();
}

int DataSet::currentPosition() {
    if (!active()) return -1;
    ensureView();
    return pos_;
}

// Reads any view row without moving the cursor. Positions outside the view give an invalid value,
// and rows other than the current one go through the one-row cache peek_.
QVariant DataSet::valueAt(int position, int fieldIndex) {
    if (!active()) return {};
    ensureView();
    if (position < 0 || position >= viewCount()) return {};
    const Bookmark bm = viewBookmark(position);
    if (bm == current_ && state_ != State::Insert) return currentValue(fieldIndex); // may hold an edit
    if (bm != peekBookmark_) {
        peek_.resize(fields_.size());
        readRow(bm, peek_);
        peekBookmark_ = bm;
    }
    return peek_[size_t(fieldIndex)];
}

std::vector<DataSet::Bookmark> DataSet::viewBookmarks() {
    if (!active()) return {};
    ensureView();
    const int count = viewCount();
    std::vector<Bookmark> rows(static_cast<size_t>(count));
    for (int p = 0; p < count; ++p) rows[size_t(p)] = viewBookmark(p);
    return rows;
}

quint64 DataSet::dataVersion() {
    return version_;
}

// Gives one vector per asked field, each holding one value per view row in view order. A closed
// data set gives that many empty vectors. Only in Edit does the cursor row show its unposted
// buffer, since a row being inserted is not in the view.
std::vector<std::vector<QVariant>> DataSet::columnValues(const std::vector<int>& fieldIndexes) {
    if (!active()) return std::vector<std::vector<QVariant>>(fieldIndexes.size());
    for (int f : fieldIndexes)
        field(f); // a bad index throws before anything is read
    const std::vector<Bookmark> rows = viewBookmarks();
    std::vector<std::vector<QVariant>> values(fieldIndexes.size(), std::vector<QVariant>(rows.size()));
    if (!rows.empty() && !fieldIndexes.empty()) readColumns(fieldIndexes, rows, values);
    const int count = int(rows.size());
    if (state_ == State::Edit && pos_ >= 0 && pos_ < count && rows[size_t(pos_)] == current_)
        for (size_t k = 0; k < fieldIndexes.size(); ++k)
            values[k][size_t(pos_)] = currentValue(fieldIndexes[k]);
    return values;
}

std::vector<QVariant> DataSet::columnValues(int fieldIndex) {
    // The single-column form runs the general one and moves out its only column.
    return std::move(columnValues(std::vector<int>{fieldIndex}).front());
}

// Reads each whole row into one reused buffer and copies out only the asked fields.
void DataSet::readColumns(const std::vector<int>& fieldIndexes, const std::vector<Bookmark>& rows,
                          std::vector<std::vector<QVariant>>& values) {
    std::vector<QVariant> row(fields_.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        readRow(rows[i], row);
        for (size_t k = 0; k < fieldIndexes.size(); ++k)
            values[k][i] = row[size_t(fieldIndexes[k])];
    }
}

// With keepPosition the bookmark is kept so that ensureView finds the row again. Without it,
// current_ is cleared and pos_ set to 0, so the cursor lands on the first row. DataSetChange is
// sent either way.
void DataSet::resync(bool keepPosition) {
    if (!active()) return;
    const Bookmark keep = keepPosition ? current_ : NoBookmark;
    if (!keepPosition) pinned_ = false;
    invalidateView();
    if (!keepPosition) pos_ = 0;
    current_ = keep;
    if (state_ != State::Insert) rowLoaded_ = false;
    ensureView();
    if (!keepPosition && viewCount() > 0) {
        setCursor(0);
        bof_ = true;
        eof_ = false;
    }
    notify(DataEvent::DataSetChange);
}

// Drops an open edit without posting and without the cancel handlers. Scroll is fired only when
// the rebuild moved the cursor to another bookmark.
void DataSet::reread() {
    if (!active()) return;
    if (editing()) {
        // The edit belongs to rows that are gone or back to their old values.
        if (state_ == State::Insert) current_ = insertReturn_;
        saved_.clear();
        modified_ = false;
        state_ = State::Browse;
        rowLoaded_ = false;
        notify(DataEvent::StateChange);
    }
    const Bookmark before = current_;
    pinned_ = false;
    resync(true);
    if (current_ == before) return;
    bof_ = eof_ = viewCount() == 0;
    fireScroll();
}

// Unlike reread, an open edit is first posted or cancelled, and it throws when closed.
void DataSet::refresh() {
    requireActive();
    checkBrowseMode();
    pinned_ = false;
    resync(true);
}

// ---- Editing ----

void DataSet::setState(State state) {
    // Observers hear only real changes of state.
    if (state == state_) return;
    state_ = state;
    notify(DataEvent::StateChange);
}

// Defaults are coerced once per field list: addField and clearFields empty newRecord_, and the
// size mismatch makes the cache rebuild.
void DataSet::initNewRecord(std::vector<QVariant>& values) {
    // Worked out once: a load appends thousands of rows with the same defaults.
    if (newRecord_.size() != fields_.size()) {
        std::vector<QVariant> defaults(fields_.size());
        for (size_t i = 0; i < fields_.size(); ++i) defaults[i] = fields_[i]->coerce(fields_[i]->defaultValue());
        newRecord_ = std::move(defaults);
        blankRecord_ =
            std::none_of(newRecord_.begin(), newRecord_.end(), [](const QVariant& v) { return v.isValid(); });
    }
    // Mostly no field has a default: emptying a value costs less than copying an empty one over it.
    if (blankRecord_ && values.size() == newRecord_.size()) {
        for (QVariant& v : values) {
            std::destroy_at(&v);
            std::construct_at(&v);
        }
        return;
    }
    values = newRecord_;
}

// The cursor's bookmark is kept in insertReturn_ so that cancel, or an onNewRecord that throws,
// returns there; the new row has no bookmark until posted. The view is not rebuilt.
void DataSet::insert() {
    requireActive();
    checkBrowseMode();
    if (!canModify()) throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_), Error::Kind::ReadOnly);
    if (on.beforeInsert) on.beforeInsert(*this);
    if (on.beforeScroll) on.beforeScroll(*this);
    // No view rebuild here: a run of appends must not re-read the row order each time.
    insertReturn_ = current_;
    saved_.clear();
    row_.resize(fields_.size()); // every value is set by initNewRecord
    initNewRecord(row_);
    rowLoaded_ = true;
    peekBookmark_ = NoBookmark;
    bof_ = eof_ = false; // the new row is a row to stand on, also in an empty table
    setState(State::Insert);
    try {
        if (on.onNewRecord) on.onNewRecord(*this);
    } catch (...) {
        state_ = State::Browse;
        current_ = insertReturn_;
        rowLoaded_ = false;
        notify(DataEvent::StateChange);
        throw;
    }
    // Cleared after onNewRecord, so values that handler sets do not count as edits: a new row left
    // untouched by the user is cancelled, not posted, by checkBrowseMode.
    modified_ = false;
    notify(DataEvent::DataSetChange);
    if (on.afterInsert) on.afterInsert(*this);
    if (on.afterScroll) on.afterScroll(*this);
}

void DataSet::append() { insert(); }

// Already editing does nothing, and an empty view turns edit into insert. saved_ keeps the loaded
// row so that cancel can restore it.
void DataSet::edit() {
    requireActive();
    if (editing()) return;
    if (!canModify()) throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_), Error::Kind::ReadOnly);
    ensureView();
    if (viewCount() == 0) {
        insert();
        return;
    }
    if (on.beforeEdit) on.beforeEdit(*this);
    loadCurrent();
    saved_ = row_;
    setState(State::Edit);
    modified_ = false;
    notify(DataEvent::RecordChange);
    if (on.afterEdit) on.afterEdit(*this);
}

void DataSet::checkBrowseMode() {
    // Editors hand in their held values first, so those count toward modified_.
    collectEdits();
    if (!editing()) return;
    if (modified_) post();
    else cancel();
}

void DataSet::post() {
    requireActive();
    collectEdits();
    if (!editing()) return;
    if (on.beforePost) on.beforePost(*this);
    // beforePost may itself post or cancel the row.
    if (!editing()) return; // a handler settled it
    doPost();
}

// On failure onPostError chooses: Fail (the default) rethrows, Abort throws Abort, and any other
// action retries while the row is still being edited. from is taken before updateRow, while the
// view still holds the row, so that placeInView can move it.
void DataSet::doPost() {
    const bool inserting = state_ == State::Insert;
    int from = -1; // where an edited row stands in the view
    for (;;) {
        try {
            if (inserting) {
                current_ = insertRow(row_);
            } else {
                from = viewValid_ && pos_ >= 0 && pos_ < viewCount() && viewBookmark(pos_) == current_ ? pos_ : -1;
                updateRow(current_, row_);
            }
            break;
        } catch (const Error& e) {
            ErrorAction action = ErrorAction::Fail;
            if (on.onPostError) on.onPostError(*this, e, action);
            if (action == ErrorAction::Abort) throw Abort();
            if (action == ErrorAction::Fail || !editing()) throw;
        }
    }
    saved_.clear();
    modified_ = false;
    rowLoaded_ = true;
    // Pinning keeps a posted row current even when the filter or order puts it outside the view,
    // so the next ensureView does not jump away from it.
    pinned_ = true;
    // A run of posts (a file loaded row by row) must not re-read the whole view after each row.
    std::optional<int> at;
    try {
        if (viewValid_) at = placeInView(current_, from);
    } catch (const Error&) {
        // The row is written; the rebuild reads the view again and reports what is wrong there.
    }
    // An empty result, or a view that was already stale, leaves the whole view to be rebuilt
    // later.
    if (at) {
        peekBookmark_ = NoBookmark;
        ++version_;
        // As a rebuild would leave it: on the row, or near where it was when the row is outside.
        const int count = viewCount();
        pos_ = *at >= 0 ? *at : count == 0 ? -1 : std::clamp(pos_, 0, count - 1);
    } else {
        invalidateView();
    }
    setState(State::Browse);
    notify(DataEvent::DataSetChange);
    if (on.afterPost) on.afterPost(*this);
}

// beforeCancel may itself settle the row. An insert returns to insertReturn_, with both bof and
// eof set when there was no row there. An edit gets its saved copy back.
void DataSet::cancel() {
    if (!editing()) return;
    if (on.beforeCancel) on.beforeCancel(*this);
    if (!editing()) return;
    const bool inserting = state_ == State::Insert;
    if (inserting) {
        current_ = insertReturn_;
        rowLoaded_ = false;
        if (current_ == NoBookmark) bof_ = eof_ = true;
    } else {
        row_ = saved_;
        rowLoaded_ = !row_.empty();
    }
    saved_.clear();
    modified_ = false;
    state_ = State::Browse;
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    if (on.afterCancel) on.afterCancel(*this);
}

// During an insert, deleting just discards the unposted row. runAsUnit here only runs the work.
void DataSet::remove() {
    requireActive();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (deleteAsUnit_) {
        runAsUnit([this] { removeCurrent(); });
        return;
    }
    removeCurrent();
}

void DataSet::runAsUnit(const std::function<void()>& work) {
    work();
}

// Delete failures go through onDeleteError with the same Fail, Abort and retry choices as a post.
// An edit on the deleted row is dropped.
void DataSet::removeCurrent() {
    ensureView();
    if (viewCount() == 0 || current_ == NoBookmark)
        throw Error(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name_),
                    Error::Kind::State);
    if (!canModify()) throw Error(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name_), Error::Kind::ReadOnly);
    if (on.beforeDelete) on.beforeDelete(*this);
    if (on.beforeScroll) on.beforeScroll(*this);
    for (;;) {
        try {
            deleteRow(current_);
            break;
        } catch (const Error& e) {
            ErrorAction action = ErrorAction::Fail;
            if (on.onDeleteError) on.onDeleteError(*this, e, action);
            if (action == ErrorAction::Abort) throw Abort();
            if (action == ErrorAction::Fail) throw;
        }
    }
    if (state_ == State::Edit) {
        saved_.clear();
        modified_ = false;
        state_ = State::Browse;
        notify(DataEvent::StateChange);
    }
    peekBookmark_ = NoBookmark;
    ++version_;
    // A row posted outside the view (pinned) was never in it: nothing to drop, rebuild instead.
    const bool inView = pos_ >= 0 && pos_ < viewCount() && viewBookmark(pos_) == current_;
    pinned_ = false;
    const int gone = pos_;
    if (!inView || !dropFromView(gone)) {
        current_ = NoBookmark;
        invalidateView();
        ensureView();
    }
    const int count = viewCount();
    // The cursor keeps its position, clamped to the new last row: deleting position 4 of 5 rows
    // leaves 4 rows and the cursor on position 3.
    setCursor(count == 0 ? -1 : std::min(gone, count - 1));
    rowLoaded_ = false;
    bof_ = eof_ = count == 0;
    notify(DataEvent::DataSetChange);
    if (on.afterDelete) on.afterDelete(*this);
    if (on.afterScroll) on.afterScroll(*this);
}

// ---- Bookmarks and Locate ----

DataSet::Bookmark DataSet::bookmark() const {
    // A row still being inserted has no bookmark yet.
    if (state_ == State::Inactive || state_ == State::Insert) return NoBookmark;
    return current_;
}

bool DataSet::bookmarkValid(Bookmark bookmark) {
    if (!active() || bookmark == NoBookmark) return false;
    ensureView();
    return viewPosition(bookmark) >= 0;
}

// Any open edit is settled first. A bookmark that is not in the current view, for example one
// filtered out, gives false without any scroll handler running.
bool DataSet::gotoBookmark(Bookmark bookmark) {
    beginMove();
    if (bookmark == NoBookmark) return false;
    const int p = viewPosition(bookmark);
    if (p < 0) return false;
    if (on.beforeScroll) on.beforeScroll(*this);
    setCursor(p);
    bof_ = eof_ = false;
    fireScroll();
    return true;
}

// Returns only when no edit is open, since gotoBookmark would post or cancel it, and only when the
// bookmark is still in the view.
BookmarkGuard::~BookmarkGuard() {
    try {
        if (bm_ != DataSet::NoBookmark && ds_.active() && !ds_.editing() && ds_.bookmarkValid(bm_))
            ds_.gotoBookmark(bm_);
    } catch (...) {
        // Returning is a courtesy; an error here must not replace the one being handled.
    }
}

// Field names are separated by ';', trimmed, with empty parts skipped: "Name; City" needs exactly
// two values. beforeScroll runs even when nothing matches.
bool DataSet::locate(const QString& fieldList, const QVariantList& values, LocateOptions options) {
    beginMove();
    std::vector<int> indexes;
    for (const QString& name : fieldList.split(u';', Qt::SkipEmptyParts))
        indexes.push_back(fieldByName(name.trimmed()).index());
    if (indexes.empty() || int(indexes.size()) != values.size())
        throw Error(QStringLiteral("%1: Locate needs one value per field").arg(name_));
    if (on.beforeScroll) on.beforeScroll(*this);
    // The view is scanned from its first row, and the first match wins.
    const int p = findRow(indexes, values, options);
    if (p < 0) return false;
    setCursor(p);
    bof_ = eof_ = false;
    fireScroll();
    return true;
}

// Text fields compare as strings, with a null value kept null. Other fields coerce the value to
// the field's type before comparing.
std::vector<QVariant> DataSet::locateTargets(const std::vector<int>& fieldIndexes, const QVariantList& values) const {
    std::vector<QVariant> targets;
    for (size_t i = 0; i < fieldIndexes.size(); ++i) {
        const Field& f = *fields_[size_t(fieldIndexes[i])];
        const QVariant& v = values[int(i)];
        const bool text = f.type() == FieldType::String || f.type() == FieldType::Memo;
        targets.push_back(text ? (v.isValid() ? QVariant(v.toString()) : QVariant()) : f.coerce(v));
    }
    return targets;
}

// Null matches only null. PartialKey and CaseInsensitive affect only text: partial "Ab" matches
// "Abbey". Other types must compare equal through compareValues.
bool DataSet::locateMatches(const std::vector<QVariant>& row, const std::vector<int>& fieldIndexes,
                            const std::vector<QVariant>& targets, LocateOptions options) {
    const auto cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    for (size_t i = 0; i < fieldIndexes.size(); ++i) {
        const QVariant& v = row[size_t(fieldIndexes[i])];
        const QVariant& t = targets[i];
        if (!t.isValid() || !v.isValid()) {
            if (t.isValid() != v.isValid()) return false;
        } else if (t.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            if (!(partial ? s.startsWith(t.toString(), cs) : s.compare(t.toString(), cs) == 0)) return false;
        } else if (compareValues(v, t) != 0) {
            return false;
        }
    }
    return true;
}

// A linear scan that reads every view row until one matches, so its cost grows with the view.
int DataSet::findRow(const std::vector<int>& fieldIndexes, const QVariantList& values, LocateOptions options) {
    const std::vector<QVariant> targets = locateTargets(fieldIndexes, values);
    std::vector<QVariant> row(fields_.size());
    const int count = viewCount();
    for (int p = 0; p < count; ++p) {
        readRow(viewBookmark(p), row);
        if (locateMatches(row, fieldIndexes, targets, options)) return p;
    }
    return -1;
}

// ---- Controls, filters, observers ----

void DataSet::disableControls() {
    // Nesting counter: only the first disable and the matching last enable call
    // controlsDisabledChanged, and an enable with nothing disabled is ignored.
    if (disableCount_++ == 0) controlsDisabledChanged(true);
}

void DataSet::enableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    // A failed commit is reported after the observers have caught up with the re-read rows.
    std::exception_ptr failure;
    try {
        controlsDisabledChanged(false);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared, and ControlsEnabled sent, even when controlsDisabledChanged threw, so observers
    // catch up before the failure is rethrown.
    pendingResync_ = false;
    notify(DataEvent::ControlsEnabled);
    if (failure) std::rethrow_exception(failure);
}

// A destructor must not throw, so errors from enableControls are reported through reportLateError,
// and exceptions of unknown type are dropped.
ControlsGuard::~ControlsGuard() {
    try {
        ds_.enableControls();
    } catch (const Error& e) {
        reportLateError(e);
    } catch (const std::exception& e) {
        reportLateError(Error(QString::fromUtf8(e.what())));
    } catch (...) {
    }
}

namespace {
// Names every column a filter uses, so that a bad name fails when the filter is set.
void checkColumns(const DataSet& ds, const Filter& filter) {
    // Nested groups are checked recursively; fieldByName throws NotFound for an unknown column.
    for (const Condition& c : filter.conditions) ds.fieldByName(c.column);
    for (const Filter& g : filter.groups) checkColumns(ds, g);
}
} // namespace

void DataSet::setFilter(const Filter& filter) {
    // Checked only once fields exist, so a filter may be set before fields are added. The view is
    // rebuilt only while filtering is on and the data set is open.
    if (fieldCount() > 0) checkColumns(*this, filter);
    filter_ = filter;
    if (filtered_ && active()) resync(true);
}

void DataSet::setFilterFunction(std::function<bool(DataSet&)> accept) {
    filterFunction_ = std::move(accept);
    if (filtered_ && active()) resync(true);
}

void DataSet::setFiltered(bool filtered) {
    if (filtered_ == filtered) return;
    filtered_ = filtered;
    if (active()) {
        // An open edit is settled before the view changes under it.
        checkBrowseMode();
        resync(true);
    }
}

bool DataSet::acceptsRow(const std::vector<QVariant>& values) {
    if (!filtered_) return true;
    // The conditions are evaluated here only when storage does not apply them itself.
    if (!filter_.isEmpty() && !filterInStorage()) {
        auto valueOf = [&](const QString& column) -> QVariant { return values[size_t(fieldByName(column).index())]; };
        if (!evaluate(filter_, valueOf)) return false;
    }
    if (filterFunction_) {
        // The function reads the candidate row through probe_, which is reset even when it throws,
        // so that later reads return to the cursor row.
        probe_ = &values;
        bool ok = false;
        try {
            ok = filterFunction_(*this);
        } catch (...) {
            probe_ = nullptr;
            throw;
        }
        probe_ = nullptr;
        return ok;
    }
    return true;
}

void DataSet::addObserver(DataSetObserver* observer) {
    // Adding the same observer again is ignored.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void DataSet::removeObserver(DataSetObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void DataSet::collectEdits() {
    // Nothing is bound while the controls are disabled. Asked before every post and move, so no copy
    // of the observers is made: one that detaches meanwhile is at worst passed over, and an editor's
    // held value is written once however often it is asked.
    if (disableCount_ > 0 || !active()) return;
    // Indexed over the live list, which may shrink while observers are told.
    for (size_t i = 0; i < observers_.size(); ++i)
        observers_[i]->dataSetEvent(*this, DataEvent::EditsDue, nullptr);
}

void DataSet::notify(DataEvent event, Field* field) {
    // While controls are disabled, every event except ControlsEnabled is dropped and only marks
    // pendingResync_.
    if (event != DataEvent::ControlsEnabled && disableCount_ > 0) {
        pendingResync_ = true;
        return;
    }
    // Observers may detach while being told.
    const auto observers = observers_;
    for (DataSetObserver* o : observers)
        if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->dataSetEvent(*this, event, field);
}

} // namespace db
