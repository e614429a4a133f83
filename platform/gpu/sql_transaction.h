#pragma once
// The SQLite helpers the cache databases share: a transaction that rolls back
// unless committed, and the text of a connection's last error.
//
// Threads: a transaction belongs to the thread that uses its connection.
#include <sqlite3.h>

#include "platform/base/log.h"

namespace platform::gfx {

// How long a cache connection waits for another program's write to end.
inline constexpr int kCacheBusyTimeoutMs = 3000;

// A transaction begun with `begin` ("BEGIN IMMEDIATE" takes the write lock at
// once, "BEGIN" only reads); rolled back when it ends uncommitted. A database that
// another program still holds after the busy timeout is one quiet line, not an error:
// the cache only misses this write.
class SqlTransaction {
public:
    SqlTransaction(sqlite3* db, const platform::LogModule& log, const char* begin = "BEGIN IMMEDIATE");
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;
    bool active() const { return active_; }
    // Not begun because another program held the database past the busy timeout.
    bool busy() const { return busy_; }
    bool commit();
    // Rolls back now when still active.
    void rollback();

private:
    sqlite3* db_;
    const platform::LogModule& log_;
    bool active_ = false;
    bool busy_ = false;
};

// The connection's last error, or "out of memory" when it could not be opened at all.
const char* db_error(sqlite3* db);

}  // namespace platform::gfx
