#pragma once
// Records the base library's GX trace lines while it lives, so tests compare
// the GX calls a drawing made without a GPU. Main thread only.
#include <string>
#include <vector>

#include "game/sbl/gx_trace.h"

class SblGxLog {
public:
    SblGxLog() { sbl_gx_set_recorder(&SblGxLog::record, this); }
    ~SblGxLog() { sbl_gx_set_recorder(nullptr, nullptr); }
    SblGxLog(const SblGxLog&) = delete;
    SblGxLog& operator=(const SblGxLog&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }
    // The lines that start with `prefix`.
    std::vector<std::string> starting_with(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : lines_) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
        return out;
    }

private:
    static void record(const char* line, void* context) { static_cast<SblGxLog*>(context)->lines_.push_back(line); }
    std::vector<std::string> lines_;
};
