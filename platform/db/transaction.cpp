/*
 * Opens a transaction on the connection unless one is already open, then joins it; only one that
 * opened it commits, or rolls back when destroyed uncommitted.
 */
#include "transaction.h"
#include "connection.h"

namespace db {

Transaction::Transaction(Connection& connection) : connection_(connection) {
    joined_ = connection_.inTransaction();
    if (!joined_) connection_.openTransaction();
}

Transaction::~Transaction() {
    if (!joined_ && !done_) connection_.rollbackTransaction();
}

void Transaction::commit() {
    if (joined_ || done_) return;
    done_ = true;
    connection_.commitTransaction();
}

} // namespace db
