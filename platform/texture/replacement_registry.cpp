// The replacement registry: registrations by key with priorities, their
// removal, and the ordered shutdown of the replacement machinery.
//
// Threads: see texture_replacement.h. Every operation here takes the registry
// mutex itself; the steps declared in replacement_state.h run under it.
#include <algorithm>

#include "platform/os/file_io.h"
#include "platform/base/start_config.h"
#include "platform/texture/replacement_state.h"

namespace platform::texture {

namespace {

// Adds, finds and removes registrations, and keeps the counters and caches that depend on them in
// step. Each new registration goes through append_registration, drops the cached texture of its
// key and bumps the replacement epoch, so a later lookup picks the winner afresh. Removal has two
// phases: under the registry mutex virtual reads are closed, queued loads cancelled and entries
// erased; once it is released, wait_virtual_reads lets running reads finish. content_registrations
// counts the registrations made under a TextureKey and has to change along with them.
ReplacementTextureServices g_services;

// Registers under the held mutex and returns the new registration.
Registration& append_registration(Registry& reg, const ReplacementKey& key, int32_t priority, uint64_t* id) {
    *id = reg.next_registration_id++;
    // Adding to the map or the list can move its elements, so the returned reference holds only
    // until the next registration or removal.
    std::vector<Registration>& list = reg.registrations[key];
    Registration& registration = list.emplace_back();
    registration.id = *id;
    registration.priority = priority;
    registration.sequence = reg.next_registration_sequence++;
    return registration;
}

void close_virtual_reads(Registration& registration, std::vector<std::shared_ptr<VirtualReadState>>& closed) {
    if (!registration.read_state) return;
    {
        std::lock_guard lock(registration.read_state->mutex);
        // The flag is set under the state's own mutex and signalled afterwards, so a waiting
        // thread cannot miss the change.
        registration.read_state->closed = true;
    }
    registration.read_state->wake.notify_all();
    // The shared pointer keeps the state alive after its registration is erased, for the wait that
    // follows.
    closed.push_back(registration.read_state);
}

// With the registry mutex released, so that a read in progress can finish.
void wait_virtual_reads(std::vector<std::shared_ptr<VirtualReadState>>& closed) {
    for (const std::shared_ptr<VirtualReadState>& state : closed) {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->busy == 0; });
    }
    closed.clear();
}

bool remove_registration(Registry& reg, const ReplacementHandle& handle,
                         std::vector<std::shared_ptr<VirtualReadState>>& closed) {
    auto found = reg.registrations.find(handle.key);
    if (found == reg.registrations.end()) return false;
    std::vector<Registration>& list = found->second;
    auto it = std::find_if(list.begin(), list.end(), [&](const Registration& r) { return r.id == handle.id; });
    if (it == list.end()) return false;
    close_virtual_reads(*it, closed);
    cancel_queued_loads(it->id);
    // Only content keys are counted when registered; the zero check keeps the unsigned counter
    // from wrapping.
    if (std::holds_alternative<TextureKey>(handle.key) && reg.content_registrations > 0) {
        --reg.content_registrations;
    }
    reg.failed_loads.erase(it->id);
    // The cached texture goes even if another registration of this key made it; the next lookup
    // builds it again from the winner.
    erase_loaded(handle.key);
    list.erase(it);
    // An empty list must not stay behind: match_replacement_key and has_replacement take the mere
    // presence of a key as a match.
    if (list.empty()) reg.registrations.erase(found);
    return true;
}

// Only a forward slash separates folders here: "pack/a/b.png" gives "b.png", and a name without a
// slash comes back whole.
std::string file_part(std::string_view name) {
    const size_t slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

}  // namespace

Registry& registry() {
    // Never destroyed: the SDK's shutdown may run from another static's destructor
    // at exit and still clears the loaded textures through it.
    static Registry* instance = new Registry;
    return *instance;
}

void set_replacement_texture_services(const ReplacementTextureServices& services) { g_services = services; }
const ReplacementTextureServices& replacement_texture_services() { return g_services; }

void bump_replacement_epoch_now() {
    // Callers here hold the registry mutex, so the service must not call back into anything that
    // locks it.
    if (g_services.bump_replacement_epoch != nullptr) g_services.bump_replacement_epoch();
}

const std::vector<Registration>* find_key(const ReplacementKey& key) {
    Registry& reg = registry();
    auto found = reg.registrations.find(key);
    return found == reg.registrations.end() ? nullptr : &found->second;
}

// The highest priority wins, and among equals the latest registered: of (priority, sequence) (0,
// 3), (5, 1) and (5, 2), the last one wins. The registry mutex must be held, and the pointer goes
// stale when registrations change.
Registration* winning_registration(const ReplacementKey& key) {
    Registry& reg = registry();
    auto found = reg.registrations.find(key);
    if (found == reg.registrations.end()) return nullptr;
    Registration* best = nullptr;
    for (Registration& candidate : found->second) {
        if (best == nullptr || candidate.priority > best->priority ||
            (candidate.priority == best->priority && candidate.sequence > best->sequence)) {
            best = &candidate;
        }
    }
    return best;
}

// Searches by id whatever the priority, so a caller can tell whether a registration still exists
// even when it does not win.
Registration* find_registration(const ReplacementKey& key, uint64_t id) {
    Registry& reg = registry();
    auto found = reg.registrations.find(key);
    if (found == reg.registrations.end()) return nullptr;
    for (Registration& registration : found->second) {
        if (registration.id == id) return &registration;
    }
    return nullptr;
}

// Copies what a file or virtual load needs, so the request does not point into the registry and
// can outlive the registration. The read state is shared instead, so closing it is also seen
// through the request.
ReplacementRequest make_request(const ReplacementKey& key, const Registration& registration) {
    ReplacementRequest request;
    request.key = key;
    request.registration_id = registration.id;
    request.source = registration.source;
    request.name = registration.name;
    request.path = registration.path;
    request.virtual_name = registration.virtual_name;
    request.read_callback = registration.read_callback;
    request.read_state = registration.read_state;
    return request;
}

ReplacementHandle register_memory_replacement(const ReplacementKey& key, const MemoryImage& image, int32_t priority) {
    const uint64_t* address = std::get_if<uint64_t>(&key);
    // Refused input yields a handle with id 0. Real ids start at 1, and unregister_replacements
    // skips 0.
    if ((address != nullptr && *address == 0) || image.data.length == 0 || image.data.data == nullptr ||
        image.width == 0 || image.height == 0 || image.mip_count == 0) {
        return ReplacementHandle{0, key};
    }
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    uint64_t id = 0;
    Registration& registration = append_registration(reg, key, priority, &id);
    registration.source = ReplacementSource::Memory;
    registration.memory_data = image.data;
    registration.memory_width = image.width;
    registration.memory_height = image.height;
    registration.memory_mip_count = image.mip_count;
    registration.memory_gx_format = image.gx_format;
    registration.name = std::string(image.name);
    if (std::holds_alternative<TextureKey>(key)) ++reg.content_registrations;
    // A texture cached for this key came from an earlier registration. No preview is queued for
    // memory images; resolve_registration has the texture made at lookup.
    erase_loaded(key);
    bump_replacement_epoch_now();
    return ReplacementHandle{id, key};
}

ReplacementHandle register_virtual_replacement(std::string_view name, VirtualReadCallback callback,
                                               int32_t priority) {
    if (callback.function == nullptr) return {};
    // The key is parsed from the last part of the name alone, while virtual_name keeps the whole
    // name.
    const std::string file = file_part(name);
    const std::optional<TextureKey> key = parse_replacement_name(file);
    if (!key) return {};
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    uint64_t id = 0;
    Registration& registration = append_registration(reg, *key, priority, &id);
    registration.source = ReplacementSource::Virtual;
    registration.name = fmt::format("TextureReplacement {}", file);
    registration.virtual_name = std::string(name);
    registration.read_callback = callback;
    registration.read_state = std::make_shared<VirtualReadState>();
    ++reg.content_registrations;
    // The request is a snapshot, so it is made only after the fields it copies have been set.
    queue_preview(make_request(*key, registration));
    erase_loaded(*key);
    bump_replacement_epoch_now();
    return ReplacementHandle{id, *key};
}

ReplacementHandle register_file_replacement(const TextureKey& key, std::filesystem::path path, int32_t priority) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    uint64_t id = 0;
    Registration& registration = append_registration(reg, key, priority, &id);
    registration.source = ReplacementSource::File;
    // The file name has to be taken before the path is moved away on the next line.
    registration.name = fmt::format("TextureReplacement {}", platform::io::path_to_utf8(path.filename()));
    registration.path = std::move(path);
    ++reg.content_registrations;
    queue_preview(make_request(key, registration));
    erase_loaded(key);
    bump_replacement_epoch_now();
    return ReplacementHandle{id, key};
}

void unregister_replacement(const ReplacementHandle& handle) {
    unregister_replacements(std::span<const ReplacementHandle>(&handle, 1));
}

void unregister_replacements(std::span<const ReplacementHandle> handles) {
    Registry& reg = registry();
    std::vector<std::shared_ptr<VirtualReadState>> closed;
    {
        std::lock_guard lock(reg.mutex);
        bool removed = false;
        for (const ReplacementHandle& handle : handles) {
            if (handle.id != 0 && remove_registration(reg, handle, closed)) removed = true;
        }
        // One bump covers the whole batch, and none happens if no handle matched a registration.
        if (removed) bump_replacement_epoch_now();
    }
    wait_virtual_reads(closed);
}

void unregister_key(const ReplacementKey& key) {
    Registry& reg = registry();
    std::vector<std::shared_ptr<VirtualReadState>> closed;
    {
        std::lock_guard lock(reg.mutex);
        auto found = reg.registrations.find(key);
        if (found == reg.registrations.end()) return;
        if (std::holds_alternative<TextureKey>(key)) {
            const uint32_t count = uint32_t(found->second.size());
            // The subtraction is capped at the current count, so the unsigned counter stops at
            // zero.
            reg.content_registrations -= std::min(reg.content_registrations, count);
        }
        for (Registration& registration : found->second) {
            close_virtual_reads(registration, closed);
            cancel_queued_loads(registration.id);
            reg.failed_loads.erase(registration.id);
        }
        erase_loaded(key);
        reg.registrations.erase(found);
        bump_replacement_epoch_now();
    }
    wait_virtual_reads(closed);
}

void clear_replacements() {
    Registry& reg = registry();
    std::vector<std::shared_ptr<VirtualReadState>> closed;
    {
        std::lock_guard lock(reg.mutex);
        for (auto& [key, list] : reg.registrations) {
            for (Registration& registration : list) {
                close_virtual_reads(registration, closed);
                cancel_queued_loads(registration.id);
            }
        }
        // The id counter is not reset, so a load that finishes late for a cleared registration
        // cannot match a new one under the same key.
        reg.registrations.clear();
        clear_loaded();
        reg.failed_loads.clear();
        // Missing keys may be reported once more after this.
        reg.reported_keys.clear();
        reg.content_registrations = 0;
        bump_replacement_epoch_now();
    }
    wait_virtual_reads(closed);
}

bool has_replacement(const GXTexObj& object, const GXTlutObj* palette) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (reg.registrations.empty()) return false;
    const uint64_t address = reinterpret_cast<uint64_t>(object.data);
    if (address != 0 && reg.registrations.contains(ReplacementKey{address})) return true;
    // With no content registrations the key need not be computed. This query only checks for
    // presence: it makes no texture and queues no load.
    if (reg.content_registrations == 0) return false;
    return match_replacement_key(texture_key_of(object, palette)).has_value();
}

void shutdown_replacements() {
    // Clearing comes first: it cancels queued loads and waits out virtual reads before the loader
    // is stopped.
    clear_replacements();
    shutdown_loader();
}

}  // namespace platform::texture
