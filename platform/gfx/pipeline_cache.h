#pragma once
// The pipeline cache database "pipeline_cache.db" in the cache folder: every
// pipeline configuration met and the earliest frame it was needed in, kept
// across runs so that the next start compiles them ahead of need. A starter
// database in the program's folder is merged on the first opening; new rows
// are written in batches by a writer thread of its own. Any failure closes the
// cache for the rest of the run; the renderer then works without it.
//
// Threads: opening, loading and the starter merge run on the main thread
// before the writer starts; rows are handed in from any thread; the writer is
// the connection's only user while it runs.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/sql_transaction.h"

namespace platform::gfx {

inline constexpr uint32_t kPipelineCacheSchemaVersion = 1;

struct PipelineCacheRow {
    uint8_t type = 0;
    uint64_t hash = 0;
    uint32_t config_version = 0;
    std::vector<uint8_t> config;
    uint32_t first_frame_used = 0;
};

// Where the cache and the starter live (the SDK's cache and base folders).
void set_pipeline_cache_folders(const std::string& cache_folder, const std::string& base_folder);
bool pipeline_cache_open();
bool pipeline_cache_usable();
size_t load_pipeline_cache();
void queue_pipeline_row(PipelineCacheRow row);
void start_pipeline_cache_writer();
void stop_pipeline_cache_writer();
void close_pipeline_cache();
// Clears the closed flag so that a later start opens the cache again.
void reset_pipeline_cache_closed();

}  // namespace platform::gfx
