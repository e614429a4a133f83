// Frame curves: compact key streams decoded a step at a time. The streams come
// from archives; every read stays inside the stream's length, and a stream that
// ends inside a key reads as the end of the data. Main thread only.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/sbl/aobj.h"
#include "game/sbl/class.h"
#include "game/sbl/memory.h"
#include "game/sbl/mtx.h"

namespace {

constexpr const char* kFile = "port/core/src/sysbase/baselib/fobj.cpp";

static_assert(sizeof(SBL_FObj) <= kSblFObjRecordBytes);

uint8_t state_of(const SBL_FObj* f) { return f->flags & 0x0F; }
void set_state(SBL_FObj* f, uint8_t state) { f->flags = static_cast<uint8_t>((f->flags & 0xF0) | (state & 0x0F)); }
uint32_t bytes_left(const SBL_FObj* f) {
    const uint8_t* end = f->ad + f->length;
    return f->cursor < end ? static_cast<uint32_t>(end - f->cursor) : 0;
}

bool read_bytes(SBL_FObj* f, void* out, uint32_t n) {
    if (bytes_left(f) < n) {
        f->cursor = f->ad + f->length;
        return false;
    }
    std::memcpy(out, f->cursor, n);
    f->cursor += n;
    return true;
}

// One number of the stream in the given format; false at the end of the data.
bool read_number(SBL_FObj* f, uint8_t format, float* out) {
    if (format == 0) {
        uint8_t b[4];
        if (!read_bytes(f, b, 4)) return false;
        const uint32_t word = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
        std::memcpy(out, &word, sizeof(word));
        return true;
    }
    const float divisor = static_cast<float>(static_cast<int32_t>(1u << (format & 31)));
    uint8_t b[2];
    switch (format & 0xE0) {
        case 0x20:
            if (!read_bytes(f, b, 2)) return false;
            *out = static_cast<float>(static_cast<int16_t>(b[0] | (b[1] << 8))) / divisor;
            return true;
        case 0x40:
            if (!read_bytes(f, b, 2)) return false;
            *out = static_cast<float>(static_cast<uint16_t>(b[0] | (b[1] << 8))) / divisor;
            return true;
        case 0x60:
            if (!read_bytes(f, b, 1)) return false;
            *out = static_cast<float>(static_cast<int8_t>(b[0])) / divisor;
            return true;
        case 0x80:
            if (!read_bytes(f, b, 1)) return false;
            *out = static_cast<float>(b[0]) / divisor;
            return true;
        default:
            *out = 0.0f;
            return true;
    }
}

// Formats other than a float and the four integer kinds read no bytes and give 0.0.
bool reads_nothing(uint8_t format) {
    const uint8_t kind = format & 0xE0;
    return format != 0 && (kind < 0x20 || kind > 0x80);
}

bool read_wait(SBL_FObj* f, uint16_t* out) {
    uint32_t value = 0;
    uint32_t shift = 0;
    for (;;) {
        uint8_t b;
        if (!read_bytes(f, &b, 1)) return false;
        if (shift < 32) value |= static_cast<uint32_t>(b & 0x7F) << shift;
        shift += 7;
        if ((b & 0x80) == 0) break;
    }
    *out = static_cast<uint16_t>(value);
    return true;
}

void take_over_pending_key(SBL_FObj* f) {
    if ((f->flags & FOBJ_KEY_PENDING) == 0) return;
    f->op = f->next_op;
    f->flags = static_cast<uint8_t>((f->flags & ~FOBJ_KEY_PENDING) | FOBJ_VALUE_PENDING);
    f->p0 = f->p1;
}

// A linear key's slope is worked out when its segment is first played: over n
// frames from p0 to p1, or none for a segment of no length, which jumps to p1.
void resolve_pending_slope(SBL_FObj* f, float n) {
    if ((f->flags & FOBJ_SLOPE_PENDING) == 0) return;
    f->flags &= ~FOBJ_SLOPE_PENDING;
    if (f->fterm == 0) {
        f->d0 = 0.0f;
        f->p0 = f->p1;
    } else {
        f->d0 = (f->p1 - f->p0) / n;
    }
}

void deliver(SBL_FObj* f, void* obj, SBL_TrackFn fn) {
    if (fn == nullptr) return;
    const float t = f->time;
    const float n = static_cast<float>(f->fterm);
    float value;
    switch (f->op) {
        case 1:
            value = t >= n ? f->p1 : f->p0;
            break;
        case 2:
            resolve_pending_slope(f, n);
            value = f->p0 + f->d0 * t;
            break;
        case 3:
        case 4:
        case 5:
            if (f->fterm == 0) {
                value = f->p1;
            } else {
                value = SBL_Hermite(static_cast<float>(1.0 / static_cast<double>(f->fterm)), t, f->p0, f->p1, f->d0,
                                    f->d1);
            }
            break;
        case 6:
            if ((f->flags & FOBJ_VALUE_PENDING) == 0) return;
            f->flags &= ~FOBJ_VALUE_PENDING;
            value = f->p0;
            break;
        default:
            // A curve that never read a key (an empty stream) has nothing to give.
            return;
    }
    fn(obj, f->type, &value);
}

enum class KeyResult { kLoaded, kEnd, kUnknown };

// Reads the next key in state 1 or 2 (a slope key keeps the state).
KeyResult read_key(SBL_FObj* f) {
    const uint8_t st = state_of(f);
    if (!(st == FOBJ_LOAD_DATA0 || st == FOBJ_LOAD_DATA))
        SBL_AssertFailed(kFile, __LINE__, "st == FOBJ_LOAD_DATA0 || st == FOBJ_LOAD_DATA");
    if (bytes_left(f) == 0) return KeyResult::kEnd;
    f->op = f->next_op;
    if (f->nb_pack == 0) {
        uint8_t b;
        if (!read_bytes(f, &b, 1)) return KeyResult::kEnd;
        f->next_op = b & 0x0F;
        uint32_t count = (b >> 4) & 7;
        uint32_t shift = 3;
        while (b & 0x80) {
            if (!read_bytes(f, &b, 1)) return KeyResult::kEnd;
            if (shift < 32) count += static_cast<uint32_t>(b & 0x7F) << shift;
            shift += 7;
        }
        f->nb_pack = static_cast<uint16_t>(count + 1);
    }
    f->nb_pack--;
    float value = 0.0f, tangent = 0.0f;
    const uint8_t next_state = st == FOBJ_LOAD_DATA0 ? FOBJ_LOAD_WAIT : FOBJ_PLAY;
    switch (f->next_op) {
        case 1:
        case 2:
            if (!read_number(f, f->value_format, &value)) return KeyResult::kEnd;
            f->p0 = f->p1;
            f->p1 = value;
            if (f->op != 5) {
                f->d0 = f->d1;
                f->d1 = 0.0f;
            }
            set_state(f, next_state);
            return KeyResult::kLoaded;
        case 3:
            if (!read_number(f, f->value_format, &value)) return KeyResult::kEnd;
            f->p0 = f->p1;
            f->d0 = f->d1;
            f->p1 = value;
            f->d1 = 0.0f;
            set_state(f, next_state);
            return KeyResult::kLoaded;
        case 4:
            if (!read_number(f, f->value_format, &value) || !read_number(f, f->slope_format, &tangent))
                return KeyResult::kEnd;
            f->p0 = f->p1;
            f->p1 = value;
            f->d0 = f->d1;
            f->d1 = tangent;
            set_state(f, next_state);
            return KeyResult::kLoaded;
        case 5:
            if (!read_number(f, f->slope_format, &tangent)) return KeyResult::kEnd;
            f->d0 = f->d1;
            f->d1 = tangent;
            // Slope keys that read nothing leave both tangents 0 from the first on, and
            // one opcode byte can count 65536 of them: the rest of the run is taken
            // at once, as reading each would leave it (the end of the data stops a run).
            if (reads_nothing(f->slope_format) && f->nb_pack > 0 && bytes_left(f) > 0) {
                f->d0 = 0.0f;
                f->op = 5;
                f->nb_pack = 0;
            }
            return KeyResult::kLoaded;
        case 6:
            if (!read_number(f, f->value_format, &value)) return KeyResult::kEnd;
            take_over_pending_key(f);
            f->p1 = value;
            f->flags |= FOBJ_KEY_PENDING;
            set_state(f, next_state);
            return KeyResult::kLoaded;
        default:
            return KeyResult::kUnknown;
    }
}

}  // namespace

float SBL_Hermite(float ninv, float t, float p0, float p1, float d0, float d1) {
    const float s = t * ninv;
    const float s2 = s * s, s3 = s2 * s;
    const float t2 = t * t, t3 = t2 * t;
    const float n2inv = ninv * ninv;
    return p0 * (2 * s3 - 3 * s2 + 1) + p1 * (3 * s2 - 2 * s3) + d0 * (t3 * n2inv - 2 * t2 * ninv + t) +
           d1 * (t3 * n2inv - t2 * ninv);
}

SBL_FObj* SBL_FObjAlloc() {
    auto* f = static_cast<SBL_FObj*>(SBL_ObjAllocGet(&sbl_pool_fobj));
    if (f == nullptr) SBL_AssertFailed(kFile, __LINE__, "new");
    std::memset(f, 0, sizeof(*f));
    return f;
}

SBL_FObj* SBL_FObjLoadDesc(const SBL_FObjDesc* desc) {
    SBL_FObj* first = nullptr;
    SBL_FObj** link = &first;
    for (; desc != nullptr; desc = desc->next) {
        SBL_FObj* f = SBL_FObjAlloc();
        f->ad = desc->ad;
        f->length = desc->ad != nullptr ? desc->length : 0;
        f->startframe = static_cast<int16_t>(sbl_trunc_int(desc->startframe));
        f->type = desc->type;
        f->value_format = desc->frac_value;
        f->slope_format = desc->frac_slope;
        *link = f;
        link = &f->next;
    }
    return first;
}

namespace {

// A curve of its own over the description's keys, at its first key, as the player
// starts one: the checks read it without touching a loaded curve.
SBL_FObj reader_of(const SBL_FObjDesc* desc) {
    SBL_FObj f{};
    f.ad = desc->ad;
    f.cursor = desc->ad;
    f.length = desc->ad != nullptr ? desc->length : 0;
    f.value_format = desc->frac_value;
    f.slope_format = desc->frac_slope;
    set_state(&f, FOBJ_LOAD_DATA0);
    return f;
}

}  // namespace

bool SBL_FObjDescEachKey(const SBL_FObjDesc* desc, SBL_KeyValueFn visit, void* context) {
    if (desc == nullptr) return true;
    // A curve of its own, read as the player reads it: a key, its wait, the next key.
    SBL_FObj f = reader_of(desc);
    for (;;) {
        const uint8_t before = state_of(&f);
        const KeyResult r = read_key(&f);
        if (r != KeyResult::kLoaded) return r == KeyResult::kEnd;
        if (state_of(&f) == before) continue;  // a slope key: no value and no wait of its own
        visit(f.p1, f.next_op, context);
        uint16_t wait;
        if (bytes_left(&f) == 0 || !read_wait(&f, &wait)) return true;
        set_state(&f, FOBJ_LOAD_DATA);
    }
}

namespace {

// The values a curve's deliveries can take, gathered over stretches of its time.
struct ValueRange {
    float low = 0.0f, high = 0.0f;
    bool any = false, no_number = false;
    void add(float v) {
        if (v != v) {
            no_number = true;
            return;
        }
        if (!any || v < low) low = v;
        if (!any || v > high) high = v;
        any = true;
    }
};

// The values `deliver` gives at the times a to b (0 <= a <= b) of the segment
// being played, changing the curve as the first delivery of the segment would.
void deliver_over(SBL_FObj* f, float a, float b, ValueRange& range) {
    const float n = static_cast<float>(f->fterm);
    switch (f->op) {
        case 1:
            if (a < n) range.add(f->p0);
            if (b >= n) range.add(f->p1);
            break;
        case 2:
            resolve_pending_slope(f, n);
            range.add(f->p0 + f->d0 * a);
            range.add(f->d0 == 0.0f ? f->p0 : f->p0 + f->d0 * b);
            break;
        case 3:
        case 4:
        case 5: {
            if (f->fterm == 0) {
                range.add(f->p1);
                break;
            }
            const float ninv = static_cast<float>(1.0 / static_cast<double>(f->fterm));
            auto at = [&](float t) { return SBL_Hermite(ninv, t, f->p0, f->p1, f->d0, f->d1); };
            range.add(at(a));
            range.add(at(b));
            // The turns between: roots of the derivative in s = t / n, where the
            // tangents scale by n.
            const double dn = f->fterm, dp = static_cast<double>(f->p0) - f->p1;
            const double d0 = f->d0 * dn, d1 = f->d1 * dn;
            const double qa = 6 * dp + 3 * d0 + 3 * d1, qb = -6 * dp - 4 * d0 - 2 * d1, qc = d0;
            double roots[2];
            int count = 0;
            if (std::fabs(qa) < 1e-12) {
                if (qb != 0.0) roots[count++] = -qc / qb;
            } else if (const double disc = qb * qb - 4 * qa * qc; disc >= 0.0) {
                roots[count++] = (-qb - std::sqrt(disc)) / (2 * qa);
                roots[count++] = (-qb + std::sqrt(disc)) / (2 * qa);
            }
            for (int i = 0; i < count; ++i) {
                const double t = roots[i] * dn;
                if (!(t > a && t < b)) continue;
                // A step's time near the turn rounds its value a little either way.
                const float v = at(static_cast<float>(t));
                const float margin = 1e-5f * std::max(1.0f, std::fabs(v));
                range.add(v - margin);
                range.add(v + margin);
            }
            break;
        }
        case 6:
            if ((f->flags & FOBJ_VALUE_PENDING) == 0) return;
            f->flags &= ~FOBJ_VALUE_PENDING;
            range.add(f->p0);
            break;
        default:
            break;
    }
}

}  // namespace

bool SBL_FObjDescValueRange(const SBL_FObjDesc* desc, float until, float* low, float* high) {
    if (desc == nullptr || !(until >= 0.0f)) return false;
    // The curve read as SBL_FObjInterpret reads it in one step from 0 to `until`,
    // each segment giving what the steps whose time falls in it can give.
    SBL_FObj f = reader_of(desc);
    ValueRange range;
    float left = until;  // from the start of the segment being read
    float c = 0.0f;
    for (;;) {
        switch (state_of(&f)) {
            case FOBJ_LOAD_DATA0:
            case FOBJ_LOAD_DATA: {
                const KeyResult r = read_key(&f);
                if (r == KeyResult::kEnd) goto end;
                if (r == KeyResult::kUnknown) return false;
                break;
            }
            case FOBJ_LOAD_WAIT: {
                if (f.flags & FOBJ_VALUE_PENDING) deliver_over(&f, 0.0f, left, range);
                uint16_t wait;
                if (bytes_left(&f) == 0 || !read_wait(&f, &wait)) goto end;
                f.fterm = wait;
                f.flags |= FOBJ_SLOPE_PENDING;
                set_state(&f, FOBJ_LOAD_DATA);
                break;
            }
            default:  // FOBJ_PLAY
                c = static_cast<float>(f.fterm);
                if (left < c) {
                    deliver_over(&f, 0.0f, left, range);
                    goto done;
                }
                if (c > 0.0f) deliver_over(&f, 0.0f, c, range);
                left -= c;
                set_state(&f, FOBJ_LOAD_WAIT);
                break;
        }
    }
end:
    // Past the end the last segment goes on from its own length, as every later step plays it.
    take_over_pending_key(&f);
    deliver_over(&f, c, c + left, range);
done:
    if (!range.any || range.no_number) return false;
    *low = range.low;
    *high = range.high;
    return true;
}

void SBL_FObjReqAnimAll(SBL_FObj* fobj, float frame) {
    for (SBL_FObj* f = fobj; f != nullptr; f = f->next) {
        f->cursor = f->ad;
        f->time = static_cast<float>(f->startframe) + frame;
        f->op = f->next_op = 0;
        f->flags = FOBJ_LOAD_DATA0;
        f->nb_pack = 0;
        f->fterm = 0;
        f->p0 = f->p1 = f->d0 = f->d1 = 0.0f;
    }
}

void SBL_FObjInterpret(SBL_FObj* f, void* obj, SBL_TrackFn fn, float rate) {
    if (f == nullptr || state_of(f) == FOBJ_STOPPED) return;
    f->time += rate;
    if (f->time < 0.0f) return;
    float c = 0.0f;
    for (;;) {
        switch (state_of(f)) {
            case FOBJ_LOAD_DATA0:
            case FOBJ_LOAD_DATA: {
                const KeyResult r = read_key(f);
                if (r == KeyResult::kEnd) goto end;
                if (r == KeyResult::kUnknown) return;
                break;
            }
            case FOBJ_LOAD_WAIT: {
                if (f->flags & FOBJ_VALUE_PENDING) deliver(f, obj, fn);
                uint16_t wait;
                if (bytes_left(f) == 0 || !read_wait(f, &wait)) goto end;
                f->fterm = wait;
                f->flags |= FOBJ_SLOPE_PENDING;
                set_state(f, FOBJ_LOAD_DATA);
                break;
            }
            case FOBJ_PLAY:
                c = static_cast<float>(f->fterm);
                if (f->time >= c) {
                    f->time -= c;
                    set_state(f, FOBJ_LOAD_WAIT);
                    break;
                }
                deliver(f, obj, fn);
                set_state(f, FOBJ_DELIVERED);
                return;
            case FOBJ_DELIVERED:
                set_state(f, FOBJ_PLAY);
                break;
            default:
                return;
        }
    }
end:
    f->time += c;
    take_over_pending_key(f);
    deliver(f, obj, fn);
}

void SBL_FObjInterpretAll(SBL_FObj* fobj, void* obj, SBL_TrackFn fn, float rate) {
    for (SBL_FObj* f = fobj; f != nullptr; f = f->next) SBL_FObjInterpret(f, obj, fn, rate);
}

void SBL_FObjStopAnim(SBL_FObj* f, void* obj, SBL_TrackFn fn, float rate) {
    if (f == nullptr) return;
    if (f->op == 6) SBL_FObjInterpret(f, obj, fn, rate);
    set_state(f, FOBJ_STOPPED);
}

void SBL_FObjStopAnimAll(SBL_FObj* fobj, void* obj, SBL_TrackFn fn, float rate) {
    for (SBL_FObj* f = fobj; f != nullptr; f = f->next) SBL_FObjStopAnim(f, obj, fn, rate);
}

uint8_t SBL_FObjGetState(const SBL_FObj* fobj) { return fobj != nullptr ? state_of(fobj) : 0; }
void SBL_FObjSetState(SBL_FObj* fobj, uint8_t state) {
    if (fobj != nullptr) set_state(fobj, state);
}

void SBL_FObjRemove(SBL_FObj* fobj) {
    if (fobj != nullptr) SBL_ObjAllocPut(&sbl_pool_fobj, fobj);
}

void SBL_FObjInitAllocData() { SBL_ObjAllocInitPool(&sbl_pool_fobj, kSblFObjRecordBytes, 4); }
SBL_ObjAllocData* SBL_FObjGetAllocData() { return &sbl_pool_fobj; }

void SBL_FObjRemoveAll(SBL_FObj* fobj) {
    // From the last curve to the first, without recursion over a long list.
    SBL_FObj* reversed = nullptr;
    while (fobj != nullptr) {
        SBL_FObj* next = fobj->next;
        fobj->next = reversed;
        reversed = fobj;
        fobj = next;
    }
    while (reversed != nullptr) {
        SBL_FObj* next = reversed->next;
        SBL_FObjRemove(reversed);
        reversed = next;
    }
}
