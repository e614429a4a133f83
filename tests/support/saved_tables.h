#pragma once
// Copies of global tables that a fixture overwrites, written back when the copy
// ends (or at restore()), so that the tests after it find the tables as they were.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace test_support {

class SavedTables {
public:
    SavedTables() = default;
    SavedTables(const SavedTables&) = delete;
    SavedTables& operator=(const SavedTables&) = delete;
    ~SavedTables() { restore(); }

    // Keeps the table's bytes as they are now. A table kept already keeps its first
    // copy: a test that runs its fixture's SetUp again still gets the tables back
    // as the tests before it left them.
    template <typename T>
    void keep(T& table) {
        static_assert(std::is_trivially_copyable_v<T>, "a table is kept as its bytes");
        for (const Kept& k : kept_)
            if (k.where == static_cast<void*>(&table)) return;
        Kept k{&table, sizeof table, std::vector<uint8_t>(sizeof table)};
        std::memcpy(k.bytes.data(), &table, sizeof table);
        kept_.push_back(std::move(k));
    }
    // Keeps size bytes at where, for a table a module hands out only by pointer.
    void keep_bytes(void* where, size_t size) {
        for (const Kept& k : kept_)
            if (k.where == where) return;
        const uint8_t* bytes = static_cast<const uint8_t*>(where);
        kept_.push_back(Kept{where, size, std::vector<uint8_t>(bytes, bytes + size)});
    }
    // Writes every kept table back, the last kept first, and forgets them.
    void restore() {
        for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) std::memcpy(it->where, it->bytes.data(), it->size);
        kept_.clear();
    }

private:
    struct Kept {
        void* where;
        size_t size;
        std::vector<uint8_t> bytes;
    };
    std::vector<Kept> kept_;
};

}  // namespace test_support
