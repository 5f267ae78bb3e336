#pragma once
#include "error.h"
#include "field.h"
#include "filter.h"
#include "subscription.h"
#include <QFlags>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class DataSet;

// What observers (data sources, master links) hear about a data set.
enum class DataEvent {
    Opened,          // became active
    Closed,          // became inactive
    StateChange,     // browse / edit / insert
    Scroll,          // another row became current
    DataSetChange,   // rows were added, removed or reordered, or many values changed: resync
    RecordChange,    // values of the current record changed (field given where known)
    ControlsEnabled, // the outermost EnableControls: resync everything
    EditsDue,        // before a post or a move: editors write what they hold (an observer may throw
                     // Abort to stop it); sent while controls are enabled only
};

class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetEvent(DataSet& dataSet, DataEvent event, Field* field) = 0;
};

enum class LocateOption { PartialKey = 1, CaseInsensitive = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// What a post-error handler tells the data set to do with the error.
enum class ErrorAction { Fail, Abort, Retry };

// The cursor, record states, events and field objects shared by stored tables, queries and
// in-memory tables. Subclasses supply the rows through the storage interface below.
//
// Events follow the order the rest of the program relies on: Insert runs BeforeInsert,
// BeforeScroll, OnNewRecord, AfterInsert, AfterScroll; Delete runs BeforeDelete, BeforeScroll,
// AfterDelete, AfterScroll; moving runs BeforeScroll, AfterScroll (observers hear the scroll
// before AfterScroll runs). Moving while editing posts the edit first. Observers hear EditsDue
// before a post and before a move's check of the edit, so that what an editor holds and has not
// written yet is posted with its row. A handler may throw db::Abort to stop the operation silently.
class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Bookmark = qint64; // row identity: rowid of a stored row, RecId of a memory row
    static constexpr Bookmark NoBookmark = -1;
    using Event = std::function<void(DataSet&)>;
    using ErrorEvent = std::function<void(DataSet&, const Error&, ErrorAction&)>;
    using EventList = EventListeners<DataSet&>;
    using ErrorEventList = EventListeners<DataSet&, const Error&, ErrorAction&>;

    // Each event runs its listeners in the order they subscribed: the data module subscribes its
    // own first, as it is made before any window, and a window's listeners end with its handle.
    struct Events {
        EventList beforeOpen, afterOpen, beforeClose, afterClose;
        EventList beforeInsert, onNewRecord, afterInsert;
        EventList beforeEdit, afterEdit;
        EventList beforePost, afterPost;
        EventList beforeCancel, afterCancel;
        EventList beforeDelete, afterDelete;
        EventList beforeScroll, afterScroll;
        ErrorEventList onPostError, onDeleteError;
    } on;

    explicit DataSet(QString name = {});
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const QString& name() const { return name_; }

    // Fields
    int fieldCount() const { return int(fields_.size()); }
    // Names the data set's fields as they stand: it changes whenever a field is added or the fields
    // are cleared, and no two data sets ever share one, so what was looked up by name can be kept.
    quint64 fieldsId() const { return fieldsId_; }
    Field& field(int index) const { return *fields_.at(size_t(index)); }
    Field* findField(const QString& name) const;   // ignoring case
    Field& fieldByName(const QString& name) const; // throws db::Error when missing
    QVariant value(const QString& name) const { return fieldByName(name).value(); }
    void setValue(const QString& name, const QVariant& value) { fieldByName(name).setValue(value); }
    std::vector<FieldDef> fieldDefs() const;

    // Opening
    void open();
    void close();
    bool active() const { return state_ != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    State state() const { return state_; }
    bool editing() const { return state_ == State::Edit || state_ == State::Insert; }

    // Cursor
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty();
    int recordCount();
    int recNo(); // 1-based; 0 when empty or inserting
    void setRecNo(int recNo);
    void refresh(); // re-reads the rows, staying on the current row where it still exists

    // Editing
    void insert();
    void append();
    void edit();
    void post();
    void cancel();
    void remove(); // the current row
    // A delete together with what its delete events write (a cascade to detail rows) as one unit
    // of work: for stored tables one transaction, so that a failure anywhere leaves every row.
    void setDeleteAsUnit(bool asUnit) { deleteAsUnit_ = asUnit; }
    bool modified() const { return modified_; }
    // Posts an edit in progress (or cancels one without changes), as moving does.
    void checkBrowseMode();
    // The editors bound to the data set write what they hold and have not written yet (a value typed
    // into a cell), as they do before a post or a move: what one writes starts an edit, as any write
    // does. Throws Abort when one refuses what it holds (the user was told). Whatever asks whether a
    // row has changes asks this first.
    void collectEdits();

    // Bookmarks
    Bookmark bookmark() const; // NoBookmark when there is no current row
    bool bookmarkValid(Bookmark bookmark);
    bool gotoBookmark(Bookmark bookmark); // false (cursor unchanged) when the row is gone

    // Finds the first row (in the current order) whose fields equal the values and makes it
    // current. Fields are separated by ';'. Partial key matches text prefixes.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {}) {
        return locate(field, QVariantList{value}, options);
    }

    // Controls: observers (grids, editors, detail links) pause while disabled; the outermost
    // EnableControls sends one resync. Stored tables also gather their writes into one
    // transaction while disabled: the outermost EnableControls commits it, or rolls it back when
    // the batch is being left by an exception. A failed commit leaves nothing of the batch, the
    // views re-read, and EnableControls throws db::Error (after the resync).
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // Filters (structured, and a callback for the rare row test that must run in code)
    void setFilter(const Filter& filter);
    const Filter& filter() const { return filter_; }
    void setFilterFunction(std::function<bool(DataSet&)> accept);
    void setFiltered(bool filtered);
    bool filtered() const { return filtered_; }

    // Observers
    void addObserver(DataSetObserver* observer);
    void removeObserver(DataSetObserver* observer);

    // Reads a value of the row at a 0-based view position without moving the cursor (grids).
    QVariant valueAt(int position, int fieldIndex);
    // Fields' values for every row of the view, in view order (the row being edited gives its edit
    // buffer), all read together: what sorting, grouping or summing columns in a grid needs.
    // values[k] is the column of fieldIndexes[k].
    std::vector<std::vector<QVariant>> columnValues(const std::vector<int>& fieldIndexes);
    std::vector<QVariant> columnValues(int fieldIndex);
    int currentPosition(); // 0-based, -1 when none
    // The identities of the view's rows in view order.
    std::vector<Bookmark> viewBookmarks();
    // A number that changes whenever stored rows may have changed, through this data set or any
    // other over the same storage: the same version and the same view bookmarks mean that what
    // was read of the view still holds.
    virtual quint64 dataVersion();
    // Keeps the storage's rows as they are now for every read until the hold is dropped, where the
    // storage can (SqliteFile::holdReading); null where there is nothing to hold.
    virtual std::shared_ptr<void> holdReading() { return {}; }

protected:
    // ---- Storage interface ----
    // Opens the storage; on first open creates the fields (addField) when it has none yet.
    virtual void openStorage() = 0;
    virtual void closeStorage() = 0;
    // Rebuilds the ordered list of visible rows (range, link, filter, order).
    virtual void buildView() = 0;
    virtual int viewCount() = 0;
    virtual Bookmark viewBookmark(int position) = 0;
    virtual int viewPosition(Bookmark bookmark) = 0; // -1 when not in view
    virtual void readRow(Bookmark bookmark, std::vector<QVariant>& values) = 0;
    virtual bool rowExists(Bookmark bookmark) = 0;
    // Writes: the buffer holds coerced values; insertRow fills in what the store assigns
    // (auto-increment keys) and returns the new row's identity.
    virtual Bookmark insertRow(std::vector<QVariant>& values) = 0;
    virtual void updateRow(Bookmark bookmark, std::vector<QVariant>& values) = 0;
    // The current row as it stood when the edit began (empty when none is kept), for an update
    // that writes only what the edit changed.
    const std::vector<QVariant>& rowBeforeEdit() const { return saved_; }
    virtual void deleteRow(Bookmark bookmark) = 0;
    // Reads columns of the given rows (values[k][i]: fieldIndexes[k] of rows[i], sized by the
    // caller); the default reads each row.
    virtual void readColumns(const std::vector<int>& fieldIndexes, const std::vector<Bookmark>& rows,
                             std::vector<std::vector<QVariant>>& values);
    // Finds the first view row matching; the default scans the view.
    virtual int findRow(const std::vector<int>& fieldIndexes, const QVariantList& values,
                        LocateOptions options);
    std::vector<QVariant> locateTargets(const std::vector<int>& fieldIndexes,
                                        const QVariantList& values) const;
    static bool locateMatches(const std::vector<QVariant>& row, const std::vector<int>& fieldIndexes,
                              const std::vector<QVariant>& targets, LocateOptions options);
    // Hooks
    // Runs work as one unit of work on the storage; the default just runs it.
    virtual void runAsUnit(const std::function<void()>& work);
    virtual void initNewRecord(std::vector<QVariant>& values); // defaults; tables add link values
    virtual void controlsDisabledChanged(bool /*disabled*/) {}
    virtual bool canModify() const { return true; }
    virtual bool filterInStorage() const { return false; } // true: buildView applies filter_
    // Removes a deleted row from the view without rebuilding it; false: rebuild instead.
    virtual bool dropFromView(int /*position*/) { return false; }
    // Puts a row just written where a rebuild of the view would put it, without rebuilding: its
    // view position, -1 when it is not in the view, nullopt when only a rebuild can tell. `from`
    // is the row's view position before the write, -1 when it was not in the view.
    virtual std::optional<int> placeInView(Bookmark /*row*/, int /*from*/) { return std::nullopt; }

    // For subclasses
    Field& addField(const FieldDef& def);
    void clearFields();
    void invalidateView();                 // the view is rebuilt before the next cursor use
    void resync(bool keepPosition = true); // rebuilds now, keeps the current row, tells observers
    // The stored rows changed underneath (a rollback): an edit in progress is dropped without its
    // events, the view is rebuilt and the current row stays where it still exists (else the
    // nearest row becomes current and the scroll events run for it).
    void reread();
    void notify(DataEvent event, Field* field = nullptr);
    bool acceptsRow(const std::vector<QVariant>& values); // filter and filter function
    bool hasRowFilter() const { return filtered_ && (!filter_.isEmpty() || bool(filterFunction_)); }
    bool hasFilterFunction() const { return filtered_ && bool(filterFunction_); }
    void fireScroll(); // observers then AfterScroll
    // The current row's view position as last set (-1: none), without building the view.
    int cursorPosition() const { return pos_; }
    void requireActive() const;

private:
    friend class Field;
    const QVariant& currentValue(int index) const;
    // Takes the value into the edit buffer; `value` is left with what the buffer held.
    void writeBuffer(int index, QVariant&& value, Field& field);
    void writeNumber(int index, double value, Field& field); // a Float field's
    [[noreturn]] void notEditing() const;
    void noteWritten(Field& field);
    void ensureView();
    void loadCurrent() const;
    void setCursor(int position);
    void setState(State state);
    void beginMove();
    void doPost();
    void removeCurrent();

    QString name_;
    std::vector<std::unique_ptr<Field>> fields_;
    // Fields by their exact names, made on the first look-up: events and loads look fields up by
    // name for every row. A name spelled otherwise is searched for ignoring case.
    quint64 fieldsId_ = nextFieldsId();
    static quint64 nextFieldsId();
    mutable QHash<QString, Field*> byName_;       // the name as a field has it
    mutable QHash<QString, Field*> byFoldedName_; // the name in any case
    State state_ = State::Inactive;
    bool viewValid_ = false;
    int pos_ = -1; // 0-based view position; -1 when empty
    Bookmark current_ = NoBookmark;
    bool bof_ = true, eof_ = true;
    mutable bool rowLoaded_ = false;
    mutable std::vector<QVariant> row_; // current row, or the edit buffer while editing
    std::vector<QVariant> saved_;       // the row before the edit, for Cancel
    bool modified_ = false;
    Bookmark insertReturn_ = NoBookmark; // where Cancel of an insert goes back to
    // A row just posted stays current until the next move, also when it left the view
    // (posted outside the range or filter), so AfterPost and its listeners read that row.
    bool pinned_ = false;
    bool deleteAsUnit_ = false;
    int disableCount_ = 0;
    bool pendingResync_ = false;
    Filter filter_;
    std::function<bool(DataSet&)> filterFunction_;
    bool filtered_ = false;
    std::vector<DataSetObserver*> observers_;
    // One row read aside for grids (valueAt), dropped on every change.
    std::vector<QVariant> newRecord_; // the fields' defaults as a new row takes them, once worked out
    bool blankRecord_ = false;        // no field of newRecord_ has a default
    Bookmark peekBookmark_ = NoBookmark;
    std::vector<QVariant> peek_;
    // A filter function reads fields; while it runs, the fields read this row.
    const std::vector<QVariant>* probe_ = nullptr;
    // Storage without a version of its own: every write and every re-read of the rows counts.
    quint64 version_ = 0;
};

// Keeps a data set's controls disabled for a scope, also when an error escapes (then the batch
// rolls back). A commit that fails at the end of the scope cannot be thrown from here: it is
// rolled back, the views re-read, and the error goes to reportLateError. Code that must see
// that error writes inside a db::Transaction and calls its commit().
class ControlsGuard {
public:
    explicit ControlsGuard(DataSet& dataSet) : ds_(dataSet) { ds_.disableControls(); }
    ~ControlsGuard();
    ControlsGuard(const ControlsGuard&) = delete;
    ControlsGuard& operator=(const ControlsGuard&) = delete;

private:
    DataSet& ds_;
};

// Returns to a bookmarked row at the end of a scope when it still exists.
class BookmarkGuard {
public:
    explicit BookmarkGuard(DataSet& dataSet) : ds_(dataSet), bm_(dataSet.bookmark()) {}
    ~BookmarkGuard();
    BookmarkGuard(const BookmarkGuard&) = delete;
    BookmarkGuard& operator=(const BookmarkGuard&) = delete;

private:
    DataSet& ds_;
    DataSet::Bookmark bm_;
};

} // namespace db
