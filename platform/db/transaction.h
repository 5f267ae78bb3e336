#pragma once

namespace db {

class Connection;

// All-or-nothing writes across the table files of one connection.
//
// While a transaction is open, every write that reaches a table file of the connection (through a
// Table, a Query, or a load that posts rows into them) goes into an open transaction on that file,
// begun (BEGIN IMMEDIATE) at the first write to it. Batches inside it (disabled controls, nested
// posts, event handlers that write other tables) never commit on their own.
//
// commit() commits every file it touched. Leaving the scope without commit() (an exception, an
// early return, a refused row) rolls every file back, and every open data set over those files
// re-reads its rows: rows the rollback removed disappear, changed rows show their old values, an
// edit in progress is dropped, and the cursor stays on its row where that still exists (else on the
// nearest one).
//
// Transactions do not nest: one opened while another is open on the same connection joins it, and
// the outer one decides. The joined one's commit() and its end do nothing; its writes commit or
// roll back with the outer one.
//
// A file whose write lock another program holds past the connection's busy timeout makes the write
// throw db::Error (Locked) naming the table, before anything is written to that file; leaving the
// scope then rolls back what was written to the others.
//
// Commits are per file (each table is its own file in WAL mode). Every failure before commit()
// leaves nothing behind, and a commit() that fails on a file rolls back that file and every file
// not committed yet, re-reads their views and throws db::Error. Only a crash or an I/O error in the
// middle of commit() can leave some files committed and others not. So that such a break never
// leaves a detail row pointing at a missing master, the files are committed in a fixed order along
// the master links of the open tables: files where rows were added go master before detail (the
// new master row lands before its details); the others go detail before master (a deleted master
// goes after its details).
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws db::Error when a file cannot be committed; nothing uncommitted is kept then.
    void commit();
    // Joined an open transaction: the outer one decides.
    bool joined() const { return joined_; }

private:
    Connection& connection_;
    bool joined_ = false;
    bool done_ = false;
};

} // namespace db
