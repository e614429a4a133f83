#pragma once
// A small UPnP internet gateway on 127.0.0.1 for the self test: it serves the
// device description and answers the four WANIPConnection actions that the port
// mapping client uses, keeps a table of mappings, counts the requests, and can be
// made to misbehave (permanent leases only, refused re-adds, failing queries, a
// conflict on every add, slow answers). It serves on a thread of its own; the
// test reads and sets it under its lock.
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct UpnpMockEntry {
    bool in_use = false;
    uint16_t port = 0;
    std::string client, description;
    int lease = 0;
};

struct UpnpMockCounts {
    int gets = 0, external_address = 0, queries = 0, adds = 0, deletes = 0;
};

class UpnpMockRouter {
public:
    static constexpr int kEntries = 8;

    ~UpnpMockRouter() { stop(); }
    bool start();
    void stop();
    // "http://127.0.0.1:%d/rootDesc.xml".
    std::string description_url() const;

    // Each of these takes the lock.
    void reset();
    void set_external_address(const char* address);
    void set_permanent_only(bool on);
    void set_refuse_readds(bool on);
    void set_failing_queries(bool on);
    void set_conflict_on_add(bool on);
    void set_get_delay_ms(int ms);
    void set_add_delay_ms(int ms);
    void put_entry(uint16_t port, const char* client, const char* description, int lease);
    // The entry of a port (in_use false when none).
    UpnpMockEntry entry(uint16_t port);
    int entry_count();
    UpnpMockCounts counts();

private:
    void serve();
    void handle(int connection);
    std::string soap(const char* request, bool* slow_add);
    UpnpMockEntry* find(uint16_t port);

    std::mutex lock_;
    std::string external_ = "203.0.113.7";
    UpnpMockEntry entries_[kEntries];
    UpnpMockCounts counts_;
    bool permanent_only_ = false, refuse_readds_ = false, failing_queries_ = false, conflict_on_add_ = false;
    int get_delay_ms_ = 0, add_delay_ms_ = 0;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    bool stop_ = false;
};
