#pragma once
// The SQLite helpers the cache databases share: a transaction that rolls back
// unless committed, and the text of a connection's last error.
//
// Threads: a transaction belongs to the thread that uses its connection.
#include <sqlite3.h>

#include "platform/base/log.h"

namespace platform::gfx {

// A transaction begun with `begin` ("BEGIN IMMEDIATE" takes the write lock at
// once, "BEGIN" only reads); rolled back when it ends uncommitted.
class SqlTransaction {
public:
    SqlTransaction(sqlite3* db, const platform::LogModule& log, const char* begin = "BEGIN IMMEDIATE");
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    bool active() const { return active_; }
    bool commit();
    // Rolls back now when still active.
    void rollback();

private:
    sqlite3* db_;
    const platform::LogModule& log_;
    bool active_ = false;
};

// The connection's last error, or "out of memory" when it could not be opened at all.
const char* db_error(sqlite3* db);

}  // namespace platform::gfx
