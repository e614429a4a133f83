#pragma once
// Another program's write on a SQLite file: a connection of its own holding the
// write lock (BEGIN IMMEDIATE) until it lets go, at once or after a time, for the
// tests of the caches' busy wait. Header-only: its users link SQLite already.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

namespace test_support {

class SqliteWriteHold {
public:
    enum class Journal { Keep, Wal };

    // Journal::Wal puts the file in WAL mode first, as the caches open theirs.
    explicit SqliteWriteHold(const std::string& path, Journal journal = Journal::Keep) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return;
        const char* begin = journal == Journal::Wal ? "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE" : "BEGIN IMMEDIATE";
        held_ = sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~SqliteWriteHold() {
        release();
        sqlite3_close(db_);
    }
    SqliteWriteHold(const SqliteWriteHold&) = delete;
    SqliteWriteHold& operator=(const SqliteWriteHold&) = delete;

    bool held() const { return held_; }

    // Lets go after hold_ms on a thread of its own, while the test goes on.
    void release_after(int hold_ms) {
        releaser_ = std::thread([this, hold_ms] {
            std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
            commit();
        });
    }

    // Lets go now, or once a release_after has let go.
    void release() {
        if (releaser_.joinable()) releaser_.join();
        if (held_) commit();
    }

private:
    void commit() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        held_ = false;
    }

    sqlite3* db_ = nullptr;
    bool held_ = false;
    std::thread releaser_;
};

}  // namespace test_support
