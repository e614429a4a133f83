// The cache databases' transactions and error texts.
//
// Threads: see sql_transaction.h.
#include "platform/gpu/sql_transaction.h"

namespace platform::gfx {

const char* db_error(sqlite3* db) { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }

SqlTransaction::SqlTransaction(sqlite3* db, const platform::LogModule& log, const char* begin)
    : db_(db), log_(log) {
    if (sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK) {
        active_ = true;
    } else if ((sqlite3_extended_errcode(db_) & 0xFF) == SQLITE_BUSY) {
        busy_ = true;
        log_.info("Skipped a cache write: another running program holds the cache ({})", db_error(db_));
    } else {
        log_.error("Failed to start transaction: {}", db_error(db_));
    }
}

SqlTransaction::~SqlTransaction() { rollback(); }

void SqlTransaction::rollback() {
    if (!active_) return;
    active_ = false;
    // A failed commit (a full disk, an I/O error) may already have rolled the transaction back.
    if (sqlite3_get_autocommit(db_)) return;
    if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
        log_.error("Failed to roll back transaction (uh oh?): {}", db_error(db_));
    }
}

bool SqlTransaction::commit() {
    if (!active_) return false;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        log_.error("Failed to commit transaction: {}", db_error(db_));
        return false;
    }
    active_ = false;
    return true;
}

}  // namespace platform::gfx
