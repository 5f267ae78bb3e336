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
// Each table is its own file (in WAL mode) and commits on its own, yet commit() is all-or-nothing
// across them. Each file's transaction also holds a record of the commit, so that the file itself
// tells whether it committed; before the first file commits, commit() writes to a journal in the
// data folder, synced, what each file but the last held in the rows the transaction touched and a
// hash of what it made them, with room kept for an undo. Every file's log is synced before the
// journal goes. A commit() that fails on a file rolls back that file and the ones not committed
// yet, brings the ones that had committed back from the journal, re-reads the views over all of
// them and throws db::Error. When the program dies in the commit, the next Connection::connect()
// on the folder brings back the files that hold the record, unless the last one does (then every
// file committed). An undo takes back only what the transaction itself did: a row another program
// changed, added or deleted since stays as that program left it, and AUTOINCREMENT counters are
// never lowered. Should the undo itself fail (the disk is still full), the error says so and the
// connection retries before its next transaction (hasUnfinishedCommit()). The files still commit
// one after another, so for that moment another program may see some of them changed: they go in
// a fixed order along the master links of the open tables: files where rows were added go master
// before detail (the new master row lands before its details); the others go detail before master
// (a deleted master goes after its details).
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
