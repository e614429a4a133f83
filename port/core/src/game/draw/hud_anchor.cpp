// HUD anchoring of the HUD batch's prims. Main thread only.
#include "port/core/src/game/draw/hud_anchor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/env_switches.h"
#include "platform/os/call_stack.h"
#include "port/core/src/game/draw/display_layer.h"
#include "port/core/src/game/draw/gxstate.h"
#include "port/core/src/game/draw/gxstate_internal.h"
#include "platform/base/trace_channels.h"

namespace {

// Chooses where 2D prims sit on a screen that may be wider than the original layout: left, centre,
// right, stretched, or tracking. Prim bytes are decoded into HudItem records. hud_place_batch then
// fixes the anchors of large covers and pictures, clusters the remaining prims by touch and gives
// each cluster a side from its centre. Prims drawn outside that analysis go through
// hud_item_anchor_now. Both paths share g_anchor, whose item and group lists from the previous
// pass 3 steady the choice. display_hud_pass(3) rotates those lists, so it has to run before the
// pass's batches are placed.
constexpr float kTouchUnits = 2.0f;
constexpr float kGroupMaxCentredWidth = 540.0f;
constexpr float kRuleEdge = 110.0f;
constexpr float kRuleEdgeHeld = 80.0f;
constexpr float kMatchMinIou = 0.3f;
constexpr float kCoverWidth = 600.0f;
constexpr float kCoverHeight = 440.0f;
constexpr float kScreenQuadWidth = 10000.0f;
constexpr float kBigPrimWidth = 500.0f;
constexpr int32_t kBigKeysMax = 256;

enum ItemKind : int32_t { kItemPlain = 0, kItemCovers = 1, kItemPicture = 2 };

// One cluster of touching prims. The box is the union of its non-cursor members; a cluster made of
// a lone cursor piece uses that piece's box.
struct Group {
    float x0, y0, x1, y1;
    int32_t rule;
    // Winner of the members' votes. It can differ from rule while members are held at their old
    // anchor.
    int32_t final_anchor;
    // Set when at least one member is anchored differently from the remembered item it matched.
    int32_t changed;
    int32_t members;
    uint64_t caller;
};

// What the next pass needs to know about a clustered prim: its box, the anchor it got, and the
// anchor its group's rule asked for. The two anchors differ while the prim is held.
struct Remembered {
    float x0, y0, x1, y1;
    uint8_t anchor;
    uint8_t rule;
};

struct AnchorState {
    Group previous_groups[kHudGroupsMax];
    int32_t previous_group_count = 0;
    Group current_groups[kHudGroupsMax];
    int32_t current_group_count = 0;
    // Double buffer: current_list names the list being filled, and current_list ^ 1 is the list of
    // the previous pass 3.
    Remembered items[2][kHudItemsMax];
    int32_t item_count[2] = {0, 0};
    int32_t current_list = 0;
    int32_t scene = -1;
    HudStats stats{};
    int scope = 0;
    int32_t scope_anchor = kAnchorTrack;  // what an anchored scope set, for its prims' trace lines
    int32_t cursor_depth = 0;
    int32_t over_3d_depth = 0;
    int place_scope = 0;
    int32_t place_anchor = kAnchorCentre;
    int32_t trace_number = 0;
    int trace_read = 0;
    // The initial range is empty, since first is above last, so no frame is traced until a range
    // is set.
    int32_t trace_first = -1, trace_last = -2;
    uint64_t big_keys[kBigKeysMax];
    int32_t big_key_count = 0;
};

AnchorState g_anchor;

// Batch scratch, kept out of the stack.
struct Scratch {
    // candidates maps a candidate number to its item index. sorted, parent, group_of_root and
    // match work in candidate numbers, while text is indexed by item.
    int32_t candidates[kHudItemsMax];
    int32_t sorted[kHudItemsMax];
    int32_t parent[kHudItemsMax];
    int32_t group_of_root[kHudItemsMax];
    int32_t match[kHudItemsMax];
    const char* text[kHudItemsMax];
    Group groups[kHudGroupsMax];
    int32_t matched[kHudGroupsMax];
    int32_t agree[kHudGroupsMax];
    int32_t votes[kHudGroupsMax][3];
};
Scratch g_scratch;

bool traced_frame() {
    AnchorState& a = g_anchor;
    // The switch is read once. display_set_hud_trace also sets trace_read, so a range given by
    // code is not overwritten from the environment.
    if (!a.trace_read) {
        a.trace_read = 1;
        platform::env_switch_range(platform::EnvSwitch::TraceHud, &a.trace_first, &a.trace_last);
    }
    const int32_t frame = display_state().frame;
    return a.trace_first <= frame && frame <= a.trace_last;
}

const char* caller_name(uint64_t caller) {
    // One static buffer serves all calls, so use a result before asking for the next name. Each
    // printf here asks for one name.
    static char text[64];
    return platform::os::code_symbol_name(caller, text, sizeof text);
}

bool centred_scene(int32_t scene) { return scene == 1 || scene == 2 || scene == 5; }

float width_of(const HudItem& i) { return i.x1 - i.x0; }
float height_of(const HudItem& i) { return i.y1 - i.y0; }

int32_t item_kind(const HudItem& i, const char** text) {
    // Both sides must be large: 640 by 448 covers, 640 by 100 does not. The untextured test below
    // looks at width alone, so a full-width band of any height counts as a solid fill.
    const bool covers = width_of(i) >= kCoverWidth && height_of(i) >= kCoverHeight;
    if (!i.textured && width_of(i) >= kCoverWidth) {
        *text = "solid fill";
        return kItemCovers;
    }
    if (i.textured && i.tex_source == 2 && covers) {
        *text = "screen capture";
        return kItemCovers;
    }
    if (i.textured && i.tex_source == 1 && covers) {
        // The texture's own width separates a picture from an overlay. A 640 texel wide image
        // makes the whole screen composed, while a 64 texel one spread over the same area is
        // merely stretched.
        if (i.tex_width >= kCoverWidth) {
            *text = "picture";
            return kItemPicture;
        }
        *text = "overlay";
        return kItemCovers;
    }
    *text = "-";
    return kItemPlain;
}

// Boxes touch when they overlap or lie within kTouchUnits on both axes. If the vertical ranges
// meet, a box ending at x 100 touches one starting at 102 but not one starting at 103.
bool touches(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    return ax0 <= bx1 + kTouchUnits && bx0 <= ax1 + kTouchUnits && ay0 <= by1 + kTouchUnits && by0 <= ay1 + kTouchUnits;
}

float overlap_area(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    const float w = std::min(ax1, bx1) - std::max(ax0, bx0);
    const float h = std::min(ay1, by1) - std::max(ay0, by0);
    return (w > 0 && h > 0) ? w * h : 0.0f;
}

// Distance is the sum of the horizontal and vertical gaps, and zero when the boxes overlap. It
// serves only to rank neighbours.
float gap(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1) {
    const float gx = std::max(0.0f, std::max(ax0 - bx1, bx0 - ax1));
    const float gy = std::max(0.0f, std::max(ay0 - by1, by0 - ay1));
    return gx + gy;
}

int32_t find_root(int32_t* parent, int32_t i) {
    int32_t root = i;
    while (parent[root] != root) root = parent[root];
    // Path compression: nodes passed on the way are pointed straight at the root, which keeps
    // later lookups short.
    while (parent[i] != root) {
        const int32_t next = parent[i];
        parent[i] = root;
        i = next;
    }
    return root;
}

// trace_number restarts on entering pass 3 and keeps counting through the passes that follow. The
// anchor is named in pass 3 only; other passes print a dash.
void trace_item(const HudItem& i, int32_t anchor, const char* text) {
    const DisplayState& d = display_state();
    static const char* const kSources[3] = {"-", "file", "efb"};
    std::printf(
        "[hud] f%d p%d #%d type %d (%.1f,%.1f)-(%.1f,%.1f) w%.1f h%.1f n%d L%d  tex %s %dx%d fmt %d mtx %d flags %05X "
        "-> %s (%s) from %s\n",
        d.frame, d.pass, g_anchor.trace_number++, i.kind, i.x0, i.y0, i.x1, i.y1, width_of(i), height_of(i),
        i.vertex_count, i.layers, kSources[i.tex_source < 3 ? i.tex_source : 0], i.tex_width, i.tex_height,
        i.tex_format, i.matrix_slot, i.flags, d.pass == 3 ? display_anchor_name(anchor) : "-", text,
        caller_name(i.caller));
}

int32_t final_anchor(const int32_t votes[3]) {
    // Centre wins a tie with either side, and left wins a tie with right. Two left, one centre and
    // two right give left; two left and two centre give centre.
    if (votes[kAnchorLeft] > votes[kAnchorCentre] && votes[kAnchorLeft] >= votes[kAnchorRight]) return kAnchorLeft;
    if (votes[kAnchorRight] > votes[kAnchorLeft] && votes[kAnchorRight] > votes[kAnchorCentre]) return kAnchorRight;
    return kAnchorCentre;
}

}  // namespace

// Picks a side from the centre of a span, with hysteresis. A span centred on 90 is centred at
// first, but stays right if previous was right, because leaving a side needs the centre to come
// back to 80 or less. Spans wider than 540 are centred whatever their position. Pass -1 as
// previous when there is no history.
int32_t hud_anchor_rule(float x0, float x1, int32_t previous) {
    if (x1 - x0 > kGroupMaxCentredWidth) return kAnchorCentre;
    const float c = (x0 + x1) * 0.5f;
    if (c < -kRuleEdge || (previous == kAnchorLeft && c < -kRuleEdgeHeld)) return kAnchorLeft;
    if (c > kRuleEdge || (previous == kAnchorRight && c > kRuleEdgeHeld)) return kAnchorRight;
    return kAnchorCentre;
}

// Forgets placement history, counters and open scopes but keeps the trace range. current_list may
// keep either value because both item lists are emptied.
void hud_anchor_reset() {
    const int trace_read = g_anchor.trace_read;
    const int32_t first = g_anchor.trace_first, last = g_anchor.trace_last;
    g_anchor.previous_group_count = g_anchor.current_group_count = 0;
    g_anchor.item_count[0] = g_anchor.item_count[1] = 0;
    g_anchor.stats = HudStats{};
    g_anchor.scope = 0;
    g_anchor.scope_anchor = kAnchorTrack;
    g_anchor.cursor_depth = 0;
    g_anchor.over_3d_depth = 0;
    g_anchor.place_scope = 0;
    // -1 makes the next real scene number count as a change in display_set_hud_scene.
    g_anchor.scene = -1;
    g_anchor.big_key_count = 0;
    g_anchor.trace_read = trace_read;
    g_anchor.trace_first = first;
    g_anchor.trace_last = last;
}

void display_hud_pass(int32_t pass) {
    // Flush before the pass number and the lists change, so that queued prims are handled under
    // the pass in which they were queued.
    hud_batch_flush();
    AnchorState& a = g_anchor;
    DisplayState& d = display_state();
    if (pass == 3) {
        if (a.current_group_count > 0) ++a.stats.anchored_passes;
        // Groups are copied, whereas items just swap lists. Only the filled part of the array is
        // copied.
        std::memcpy(a.previous_groups, a.current_groups, sizeof(Group) * static_cast<size_t>(a.current_group_count));
        a.previous_group_count = a.current_group_count;
        a.current_group_count = 0;
        a.current_list ^= 1;
        // Clear after the toggle. With current_list going from 0 to 1, list 1 is emptied for the
        // new pass and list 0 stays as history; clearing first would wipe the history just
        // gathered.
        a.item_count[a.current_list] = 0;
        a.trace_number = 0;
    }
    d.pass = pass;
    display_set_anchor(kAnchorTrack, 0);
}

void display_set_hud_scene(int32_t scene) {
    AnchorState& a = g_anchor;
    display_state().scene = scene;
    if (scene == a.scene) return;
    a.scene = scene;
    // With no remembered items nothing can match, so no prim is held at an anchor that belonged to
    // another scene. The group lists are left alone here.
    a.item_count[0] = a.item_count[1] = 0;
}

// Analysis needs pass 3 and no anchored scope. Within that, it runs for corrected edge layouts
// outside the centred scenes, or whenever defer is 1.
int hud_analysis_active() {
    const DisplayState& d = display_state();
    if (d.pass != 3 || g_anchor.scope) return 0;
    if (d.correction && d.edges && !centred_scene(d.scene)) return 1;
    return d.defer == 1 ? 1 : 0;
}

// Turns a raw prim into a HudItem: the tag gives type and flags, the vertex data gives the
// bounding box, and the open scopes are copied in. Because scope state is stored per item, a scope
// may close before the batch holding the item is placed.
void hud_item_describe(const void* prim, HudItem* out, uint64_t caller) {
    const uint8_t* p = static_cast<const uint8_t*>(prim);
    const uint32_t tag = load32(p);
    HudItem item{};
    item.kind = prim_kind(tag);
    item.flags = tag >> 12;
    item.vertex_count = prim_vertex_count(tag);
    // Fields are cut from the tag by shifts. Tag bits 0x30C00 give flags 0x30, matrix slot 3 and,
    // if the layers bit is set as well, 3 layers.
    item.layers = (tag & kPrimLayers) ? (tag >> 10) & 3 : 0;
    item.textured = (tag & kPrimTextured) ? 1 : 0;
    item.matrix_slot = (tag >> 16) & 7;
    item.caller = caller;
    item.cursor = g_anchor.cursor_depth > 0 ? 1 : 0;
    item.over_3d = g_anchor.over_3d_depth > 0 ? 1 : 0;
    item.placed = g_anchor.place_scope ? 1 : 0;
    item.placed_anchor = g_anchor.place_anchor;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    auto widen = [&](float x, float y) {
        // The first point seeds the box. Starting from the zero values would drag the screen
        // origin into each box.
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
            return;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    // A rectangle stores two corners at fixed offsets, which depend on whether it is textured.
    // They may come in either order, since widen sorts them.
    if (item.kind == kPrimRect) {
        const uint32_t a = item.textured ? 28 : 20, b = item.textured ? 48 : 32;
        widen(loadf(p + a), loadf(p + a + 4));
        widen(loadf(p + b), loadf(p + b + 4));
    } else if (item.kind < kPrimRect) {
        const uint64_t program = load64(p + 8);
        const uint8_t* cur = p + sizeof(GfxPrim);
        // The program holds up to 16 four-bit codes, lowest first, and 0 ends it. Code 9 is a
        // position whose x and y are read out of 12 bytes, 11 skips 4 bytes and 13 skips 8.
        // Program 0xDB9 therefore reads one position, then steps over 12 more bytes. Without a
        // code 9 the box stays at zero.
        for (int nibble = 0; nibble < 16; ++nibble) {
            const uint32_t code = (program >> (4 * nibble)) & 0xF;
            if (code == 0) break;
            if (code == 11) cur += 4;
            else if (code == 13) cur += 8;
            else if (code == 9) {
                widen(loadf(cur), loadf(cur + 4));
                cur += 12;
            }
        }
    }
    item.x0 = x0, item.y0 = y0, item.x1 = x1, item.y1 = y1;
    if (item.textured) {
        // The texture block follows the vertex stream, so its address depends on the stream size
        // encoded in the tag.
        const uint8_t* block = p + sizeof(GfxPrim) + prim_stream_bytes(tag);
        const GfxTexture* texture = gxstate_tex_ref_deref(load32(block + 4));
        // If the reference gives no image, tex_source stays 0 and item_kind treats the textured
        // prim as plain, whatever its size.
        if (texture != nullptr && texture->image != nullptr) {
            item.tex_width = texture->image->width;
            item.tex_height = texture->image->height;
            item.tex_format = texture->image->format;
            item.tex_source = 1;
            for (int32_t i = 0; i < kCopyTargets; ++i) {
                // A texture that is one of the copy targets holds a screen capture, which
                // item_kind stretches instead of taking it for a picture.
                if (reinterpret_cast<const GfxTexture*>(gxstate_copy_target_get(i)) == texture) item.tex_source = 2;
            }
        }
    }
    *out = item;
}

// Writes one anchor per item. In this function -1 means undecided, and it is replaced before
// returning. Pictures and unclustered screens leave early; otherwise placed prims take their
// caller's anchor and the candidates are grouped, ruled and compared with the previous pass.
void hud_place_batch(const HudItem* items, int32_t count, int32_t* anchors) {
    AnchorState& a = g_anchor;
    Scratch& s = g_scratch;
    const DisplayState& d = display_state();
    // The scratch arrays have kHudItemsMax slots. Anchors beyond that count are not written.
    if (count > kHudItemsMax) count = kHudItemsMax;
    const bool trace = traced_frame();

    // 1. Fixed anchors and candidates.
    int32_t n = 0;
    bool composed = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* text = "-";
        const int32_t kind = item_kind(items[i], &text);
        // Tested before size, so a prim over a 3D object keeps tracking even if it is big enough
        // to be a cover.
        if (items[i].over_3d) {
            anchors[i] = kAnchorTrack;
            s.text[i] = "over a 3D object";
        } else if (kind == kItemPicture) {
            anchors[i] = kAnchorCentre;
            s.text[i] = text;
            // One picture is enough to centre the whole batch, so prims laid out over it stay
            // aligned with it.
            composed = true;
        } else if (kind == kItemCovers) {
            anchors[i] = kAnchorStretch;
            s.text[i] = text;
        } else if (items[i].placed) {
            anchors[i] = -1;  // centred with the candidates on a screen that is not clustered
        } else {
            anchors[i] = -1;
            s.candidates[n++] = i;
        }
    }

    // 2. Screens that are not clustered.
    if (composed || !d.edges || centred_scene(d.scene)) {
        const char* text = d.edges ? "composed screen" : "hud centered";
        for (int32_t i = 0; i < count; ++i) {
            // Stretched covers keep their anchor; everything else is centred, including prims over
            // 3D objects and those of a place scope.
            if (anchors[i] == kAnchorStretch) continue;
            if (anchors[i] == kAnchorTrack || anchors[i] == -1) {
                anchors[i] = kAnchorCentre;
                s.text[i] = text;
            }
        }
        if (trace) {
            for (int32_t i = 0; i < count; ++i) trace_item(items[i], anchors[i], s.text[i]);
        }
        // Nothing from this batch enters the item or group lists, so the next pass finds no
        // history from it.
        return;
    }

    // Prims of a place scope take its anchor and join no group.
    for (int32_t i = 0; i < count; ++i) {
        if (anchors[i] != -1 || !items[i].placed) continue;
        anchors[i] = items[i].placed_anchor;
        s.text[i] = "placed by its caller";
    }

    // 3. Clustering: candidates sorted by x0, joined by touch, cursor pieces attached.
    auto box = [&](int32_t c) -> const HudItem& { return items[s.candidates[c]]; };
    for (int32_t c = 0; c < n; ++c) {
        s.sorted[c] = c;
        s.parent[c] = c;
        s.group_of_root[c] = -1;
    }
    // Sorting by left edge lets the pair loop stop early: once a box starts more than kTouchUnits
    // past the right edge of ci, all later ones do too.
    std::stable_sort(s.sorted, s.sorted + n, [&](int32_t l, int32_t r) { return box(l).x0 < box(r).x0; });
    for (int32_t si = 0; si < n; ++si) {
        const int32_t c = s.sorted[si];
        const HudItem& ci = box(c);
        // Cursor pieces take no part in the joining. A cursor lying across two panels would
        // otherwise merge them into one cluster and move both.
        if (ci.cursor) continue;
        for (int32_t sj = si + 1; sj < n; ++sj) {
            const int32_t o = s.sorted[sj];
            const HudItem& oi = box(o);
            if (oi.x0 > ci.x1 + kTouchUnits) break;
            if (oi.cursor || !touches(ci.x0, ci.y0, ci.x1, ci.y1, oi.x0, oi.y0, oi.x1, oi.y1)) continue;
            const int32_t rc = find_root(s.parent, c), ro = find_root(s.parent, o);
            if (rc != ro) s.parent[ro] = rc;
        }
    }
    for (int32_t c = 0; c < n; ++c) {
        const HudItem& ci = box(c);
        if (!ci.cursor) continue;
        int32_t best = -1;
        // The area starts below zero so that a neighbour which is merely near, with an overlap of
        // 0, can still be chosen. Among equal overlaps the smaller gap wins.
        float best_area = -1.0f, best_gap = 0.0f;
        for (int32_t o = 0; o < n; ++o) {
            const HudItem& oi = box(o);
            if (oi.cursor || !touches(ci.x0, ci.y0, ci.x1, ci.y1, oi.x0, oi.y0, oi.x1, oi.y1)) continue;
            const float area = overlap_area(ci.x0, ci.y0, ci.x1, ci.y1, oi.x0, oi.y0, oi.x1, oi.y1);
            const float g = gap(ci.x0, ci.y0, ci.x1, ci.y1, oi.x0, oi.y0, oi.x1, oi.y1);
            if (area > best_area || (area == best_area && g < best_gap)) {
                best = o;
                best_area = area;
                best_gap = g;
            }
        }
        // No other candidate has a cursor piece as parent, so re-pointing it moves that piece
        // alone. One that touches nothing stays its own root and forms its own group.
        if (best >= 0) s.parent[c] = find_root(s.parent, best);
    }
    int32_t group_count = 0;
    // Non-cursor prims go first, so they create the groups and define the boxes. Cursor pieces
    // then only raise the member count, and a moving cursor cannot shift its group's centre.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t c = 0; c < n; ++c) {
            const HudItem& ci = box(c);
            if ((ci.cursor != 0) != (pass == 1)) continue;
            const int32_t root = find_root(s.parent, c);
            int32_t g = s.group_of_root[root];
            if (g < 0) {
                // When the group table is full the root keeps -1, and step 6 rules each of its
                // prims by its own box.
                if (group_count >= kHudGroupsMax) continue;
                g = group_count++;
                s.group_of_root[root] = g;
                s.groups[g] = Group{ci.x0, ci.y0, ci.x1, ci.y1, 0, 0, 0, 1, ci.caller};
                continue;
            }
            Group& group = s.groups[g];
            ++group.members;
            if (!ci.cursor) {
                group.x0 = std::min(group.x0, ci.x0), group.y0 = std::min(group.y0, ci.y0);
                group.x1 = std::max(group.x1, ci.x1), group.y1 = std::max(group.y1, ci.y1);
            }
        }
    }

    // 4. Rule anchors, with the previous pass's most overlapping group.
    for (int32_t g = 0; g < group_count; ++g) {
        Group& group = s.groups[g];
        int32_t previous = -1;
        float best = 0.0f;
        for (int32_t p = 0; p < a.previous_group_count; ++p) {
            const Group& old = a.previous_groups[p];
            const float area = overlap_area(group.x0, group.y0, group.x1, group.y1, old.x0, old.y0, old.x1, old.y1);
            // Starting from 0 with a strict comparison means a group without any overlap has no
            // history and gets -1.
            if (area > best) {
                best = area;
                // Hysteresis follows the old rule, not the drawn anchor, so a group held for one
                // frame does not push the rule back.
                previous = old.rule;
            }
        }
        group.rule = hud_anchor_rule(group.x0, group.x1, previous);
        s.matched[g] = s.agree[g] = 0;
        s.votes[g][0] = s.votes[g][1] = s.votes[g][2] = 0;
    }

    // 5. Matches among the previous pass's items.
    const Remembered* old_items = a.items[a.current_list ^ 1];
    const int32_t old_count = a.item_count[a.current_list ^ 1];
    for (int32_t c = 0; c < n; ++c) {
        const HudItem& ci = box(c);
        s.match[c] = -1;
        float best = kMatchMinIou;
        for (int32_t o = 0; o < old_count; ++o) {
            const Remembered& r = old_items[o];
            // Boxes grow by 1 on each side so that thin or flat prims still have an area to
            // compare. Two 10 by 10 boxes 5 apart horizontally become 12 by 12 and share 84 of
            // 204, a ratio of 0.41, which matches. At 10 apart the ratio is 24 of 264, and they do
            // not.
            const float inter = overlap_area(ci.x0 - 1, ci.y0 - 1, ci.x1 + 1, ci.y1 + 1, r.x0 - 1, r.y0 - 1, r.x1 + 1,
                                             r.y1 + 1);
            if (inter <= 0) continue;
            const float area_c = (ci.x1 - ci.x0 + 2) * (ci.y1 - ci.y0 + 2);
            const float area_r = (r.x1 - r.x0 + 2) * (r.y1 - r.y0 + 2);
            const float iou = inter / (area_c + area_r - inter);
            if (iou > best) {
                best = iou;
                s.match[c] = o;
            }
        }
        const int32_t g = s.group_of_root[find_root(s.parent, c)];
        if (g < 0 || s.match[c] < 0) continue;
        ++s.matched[g];
        const Remembered& r = old_items[s.match[c]];
        // The remembered rule counts as well as the drawn anchor, and this is what limits a hold
        // to one frame. If a group flips from centre to left, its items are drawn centred but
        // remembered with rule left, so on the next pass they agree and move.
        if (r.anchor == s.groups[g].rule || r.rule == s.groups[g].rule) ++s.agree[g];
    }

    // 6. Each candidate's anchor.
    Remembered* new_items = a.items[a.current_list];
    int32_t& new_count = a.item_count[a.current_list];
    for (int32_t c = 0; c < n; ++c) {
        const int32_t i = s.candidates[c];
        const HudItem& ci = items[i];
        const int32_t g = s.group_of_root[find_root(s.parent, c)];
        int32_t anchor;
        int32_t rule;
        if (g < 0) {
            rule = anchor = hud_anchor_rule(ci.x0, ci.x1, -1);
            s.text[i] = "too many clusters";
        } else {
            Group& group = s.groups[g];
            rule = group.rule;
            // The group is held only if more than half of its matched members disagree with the
            // new rule. With 4 matched, 1 agreeing holds it, while 2 let the rule through at once.
            if (s.matched[g] > 0 && 2 * s.agree[g] < s.matched[g]) {
                int32_t source = s.match[c];
                // A prim without a match of its own borrows from the nearest matched member of its
                // group, so that a new piece is not torn from a cluster that is being held.
                if (source < 0) {
                    float nearest = 0.0f;
                    for (int32_t o = 0; o < n; ++o) {
                        if (o == c || s.match[o] < 0 || s.group_of_root[find_root(s.parent, o)] != g) continue;
                        const HudItem& oi = box(o);
                        const float d_gap = gap(ci.x0, ci.y0, ci.x1, ci.y1, oi.x0, oi.y0, oi.x1, oi.y1);
                        if (source < 0 || d_gap < nearest) {
                            nearest = d_gap;
                            source = s.match[o];
                        }
                    }
                }
                if (source >= 0) {
                    anchor = old_items[source].anchor;
                    s.text[i] = "held one frame";
                    if (anchor != rule) ++a.stats.prims_held;
                } else {
                    anchor = rule;
                    s.text[i] = ci.cursor ? "cluster (cursor)" : "cluster";
                }
            } else {
                anchor = rule;
                s.text[i] = ci.cursor ? "cluster (cursor)" : "cluster";
            }
            // Left, centre and right are the anchors that have a vote slot.
            if (anchor >= 0 && anchor < 3) ++s.votes[g][anchor];
            if (s.match[c] >= 0 && old_items[s.match[c]].anchor != anchor) group.changed = 1;
        }
        anchors[i] = anchor;
        // The list collects all batches of the pass. Once it is full, further prims are still
        // drawn with their anchor but have no history next time.
        if (new_count < kHudItemsMax) {
            new_items[new_count++] = Remembered{ci.x0, ci.y0, ci.x1, ci.y1, static_cast<uint8_t>(anchor),
                                                static_cast<uint8_t>(rule)};
        }
    }

    // 7-9. Final anchors, counters and the pass's group list.
    a.stats.groups += static_cast<uint32_t>(group_count);
    for (int32_t g = 0; g < group_count; ++g) {
        Group& group = s.groups[g];
        // The vote result describes the group as a whole, for traces and for
        // display_hud_anchor_at. Anchors already given to the items are not changed by it.
        group.final_anchor = final_anchor(s.votes[g]);
        if (group.changed) {
            ++a.stats.anchor_changes;
            if (trace_level(kTraceHudAnchor)) {
                std::printf(
                    "[hud-anchor] f%d scene %d: group (%.1f,%.1f)-(%.1f,%.1f) n%d drawn %s (rule %s), changed from the "
                    "previous frame; first prim from %s\n",
                    d.frame, d.scene, group.x0, group.y0, group.x1, group.y1, group.members,
                    display_anchor_name(group.final_anchor), display_anchor_name(group.rule),
                    caller_name(group.caller));
            }
        }
        if (trace) {
            std::printf("[hud] f%d group (%.1f,%.1f)-(%.1f,%.1f) w%.1f centre %.1f n%d -> %s (rule %s)\n", d.frame,
                        group.x0, group.y0, group.x1, group.y1, group.x1 - group.x0, (group.x0 + group.x1) * 0.5f,
                        group.members, display_anchor_name(group.final_anchor), display_anchor_name(group.rule));
        }
        // Batches of the same pass append here, and display_hud_pass turns the list into the
        // previous groups.
        if (a.current_group_count < kHudGroupsMax) a.current_groups[a.current_group_count++] = group;
    }
    if (trace) {
        for (int32_t i = 0; i < count; ++i) trace_item(items[i], anchors[i], s.text[i]);
    }
}

// Anchors a single prim at draw time, without clustering. In pass 3 covers are stretched and the
// rest centred; inside an anchored scope the anchor is already set and is only reported.
void hud_item_anchor_now(const HudItem* item) {
    AnchorState& a = g_anchor;
    const DisplayState& d = display_state();
    const HudItem& i = *item;
    if (trace_level(kTraceBigPrims) && width_of(i) >= kBigPrimWidth) {
        // The key mixes scene, caller, texture size, flags and height, so a prim that merely moves
        // is printed once. After kBigKeysMax different keys, no new ones are printed.
        const uint64_t key = (static_cast<uint64_t>(d.scene) * 0x9E3779B97F4A7C15ull) ^ (i.caller * 31) ^
                             (static_cast<uint64_t>(i.tex_width) << 48) ^ (static_cast<uint64_t>(i.tex_height) << 32) ^
                             (static_cast<uint64_t>(i.flags) << 12) ^ static_cast<uint64_t>(height_of(i));
        bool known = false;
        for (int32_t k = 0; k < a.big_key_count; ++k) known = known || a.big_keys[k] == key;
        if (!known && a.big_key_count < kBigKeysMax) {
            a.big_keys[a.big_key_count++] = key;
            static const char* const kSources[3] = {"-", "file", "efb"};
            std::printf("[big] frame %d scene %d pass %d: (%.0f,%.0f)-(%.0f,%.0f) type %d tex %s %dx%d fmt %d flags "
                        "%05X from %s\n",
                        d.frame, d.scene, d.pass, i.x0, i.y0, i.x1, i.y1, i.kind,
                        kSources[i.tex_source < 3 ? i.tex_source : 0], i.tex_width, i.tex_height, i.tex_format,
                        i.flags, caller_name(i.caller));
        }
    }
    const char* text = "-";
    int32_t anchor = -1;
    if (d.pass == 3 && !a.scope) {
        const int32_t kind = item_kind(i, &text);
        anchor = kind == kItemCovers ? kAnchorStretch : kAnchorCentre;
        if (kind == kItemPlain) text = d.edges ? "composed screen" : "hud centered";
        hud_set_anchor(anchor);
    } else if (d.pass == 3) {
        anchor = a.scope_anchor;
        text = "anchored scope";
    } else if ((d.pass == 1 || d.pass == 2) && !a.scope && width_of(i) > kScreenQuadWidth) {
        anchor = kAnchorStretch;
        text = "3D screen quad";
        hud_set_anchor(anchor);
    }
    if (d.pass != 0 && traced_frame()) trace_item(i, anchor, text);
}

void hud_set_anchor(int32_t anchor) {
    // Without correction this does nothing. The second argument is 1 for the centre anchor and 0
    // for the others.
    if (display_state().correction) display_set_anchor(anchor, anchor == kAnchorCentre ? 1 : 0);
}

void hud_restore_anchor() {
    // An open anchored scope keeps its anchor between prims, so tracking returns only outside one.
    if (!g_anchor.scope && display_state().pass != 0) hud_set_anchor(kAnchorTrack);
}

void hud_anchor_scope_begin(int32_t anchor) {
    // Flush before raising the flag, so that prims queued earlier are not handled as part of the
    // scope.
    hud_batch_flush();
    g_anchor.scope = 1;
    g_anchor.scope_anchor = anchor;
    hud_set_anchor(anchor);
}

void hud_anchor_scope_end() {
    // The scope is a flag, not a depth, so do not nest scopes: the first end closes it and returns
    // to tracking, not to an earlier anchor.
    g_anchor.scope = 0;
    hud_set_anchor(kAnchorTrack);
}

void hud_place_scope_enter(int32_t anchor) {
    // Also a flag: entering again replaces the anchor, and one leave closes the scope. Items
    // described while it is open carry the anchor with them.
    g_anchor.place_scope = 1;
    g_anchor.place_anchor = anchor;
}
void hud_place_scope_leave() { g_anchor.place_scope = 0; }

void hud_cursor_scope_enter() { ++g_anchor.cursor_depth; }
void hud_cursor_scope_leave() {
    // Cursor scopes nest by depth. A leave without an enter is ignored, so the depth cannot go
    // negative and swallow a later enter.
    if (g_anchor.cursor_depth > 0) --g_anchor.cursor_depth;
}
int hud_cursor_scope_active() { return g_anchor.cursor_depth > 0 ? 1 : 0; }

void hud_over_3d_scope_enter() { ++g_anchor.over_3d_depth; }
void hud_over_3d_scope_leave() {
    if (g_anchor.over_3d_depth > 0) --g_anchor.over_3d_depth;
}

void hud_mark_last_over_3d(float x0, float y0, float x1, float y1) {
    HudItem* last = hud_batch_last_item();
    // Marks a prim after it was queued. The exact comparison makes sure the last item is the one
    // the caller means, so pass the same coordinates the prim was built with.
    if (last != nullptr && last->x0 == x0 && last->y0 == y0 && last->x1 == x1 && last->y1 == y1) last->over_3d = 1;
}

// Tells other drawing code which side a box belongs to, by the most overlapping group of the
// previous pass 3. It returns centre when nothing overlaps or when the layout is not spread to the
// edges.
int32_t display_hud_anchor_at(float x0, float y0, float x1, float y1) {
    const DisplayState& d = display_state();
    if (!d.correction || !d.edges || centred_scene(d.scene)) return kAnchorCentre;
    int32_t anchor = kAnchorCentre;
    float best = 0.0f;
    for (int32_t p = 0; p < g_anchor.previous_group_count; ++p) {
        const Group& g = g_anchor.previous_groups[p];
        const float area = overlap_area(x0, y0, x1, y1, g.x0, g.y0, g.x1, g.y1);
        if (area > best) {
            best = area;
            anchor = g.final_anchor;
        }
    }
    return anchor;
}

void display_get_hud_stats(HudStats* out) { *out = g_anchor.stats; }

// Both ends are included. A first above last, such as 1 and 0, turns tracing off.
void display_set_hud_trace(int32_t first, int32_t last) {
    g_anchor.trace_read = 1;
    g_anchor.trace_first = first;
    g_anchor.trace_last = last;
}

void hud_trace_note(const char* text) {
    const DisplayState& d = display_state();
    if (d.pass != 0 && traced_frame()) std::printf("[hud] f%d p%d     -- %s\n", d.frame, d.pass, text);
}
