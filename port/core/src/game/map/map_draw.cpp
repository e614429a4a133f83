/*
 * Draws the map's ground overlays for one frame: unit and base rings, the tower range, the
 * pointer's ring and marker, trails, terrain clouds and the order line. Setup fills the parts that
 * stay constant, and the frame function first copies the pointer's position into the map state and
 * places the records, because the later draws read that position and those matrices. It also
 * stores each unit's model centre and screen position and keeps the sky's animation in line with
 * the clock. Rings, fans and clouds are shared buffers that are refilled or recoloured just before
 * each draw.
 */
#include "port/core/src/game/map/map_draw.h"

#include <algorithm>

#include "port/core/include/game/sbl/mtx.h"
#include "port/core/src/game/draw/effect_camera.h"
#include "port/core/src/game/draw/text_draw.h"
#include "port/core/src/game/engage/arena_choice.h"
#include "port/core/src/game/hud/hud_sprites.h"
#include "port/core/src/game/hud/hud_values.h"
#include "port/core/src/game/map/map_daycycle.h"
#include "port/core/src/game/map/map_pointer.h"
#include "port/core/src/game/map/map_scene.h"
#include "port/core/src/game/map/map_state.h"
#include "port/core/src/game/map/map_units.h"
#include "port/core/src/game/mission/mission_files.h"
#include "port/core/src/game/model/model_objects.h"

namespace {

constexpr int32_t kSkyRow = 29;
// Thirty-one of these steps make a full turn, so point 31 falls on point 0 again and closes a
// ring.
constexpr float kRingStepRadians = 0.2026834f;
constexpr float kRingLift = 0.5f;
constexpr float kTowerRingLift = 1.0f;
constexpr uint8_t kRingWidth = 36;
// The pointer's and the tower's rings are thinner and add to the ground's colour.
constexpr uint8_t kOverlayRingWidth = 24;
constexpr uint8_t kOverlayRingBlend = 1;
constexpr uint8_t kGreyRing[4] = {128, 128, 128, 32};
constexpr uint8_t kTowerRingAlpha = 32;
// The order line as wide as the units' rings, so that its scrolling texture shows.
constexpr uint8_t kOrderLineWidth = kRingWidth;
// Its texture repeats once a map cell along the line and scrolls toward the unit.
constexpr float kOrderLineTile = 32.0f;
constexpr uint32_t kRandomColourRange = 128;
constexpr int32_t kArenaNoDepth = 2;
constexpr uint8_t kWatchtower = 5;
constexpr float kTrailScaleStep = 0.2f;
constexpr uint8_t kTrailAlphaFall = 2;
constexpr uint8_t kCloudAlphaStep = 8;
constexpr uint8_t kCloudAlphaMax = 128;
constexpr uint8_t kSparksAlphaStep = 2;
constexpr uint8_t kSparksAlphaMax = 32;
constexpr int32_t kArenaLava = 5;
constexpr int32_t kArenaSand = 2;
constexpr int32_t kArenaDesert = 3;
constexpr int32_t kArenaWater = 1;
constexpr uint32_t kDestChoosingMode0Phase = 1;
constexpr uint32_t kDestChoosingMode2 = 2;
constexpr uint32_t kDestChoosingMode2Phase = 11;
constexpr int32_t kOrderLineImage = 6;
// Five hours of 1800 ticks: the sky's animation counts its frames from 05:00.
constexpr int32_t kTicksSince5 = 9000;
// One tick is two clock seconds, hence 30 a minute.
constexpr int32_t kTicksPerMinute = 30;
constexpr float kMarkerSpin = 0.2f;
constexpr float kMarkerHeight = 30.0f;
constexpr float kMarkerHalfWidth = 10.0f;
constexpr uint8_t kMarkerBlend = 1;
constexpr uint8_t kMarkerTip[4] = {0x80, 0x80, 0x80, 0x80};
constexpr uint8_t kMarkerTop[4] = {0x20, 0x80, 0x10, 0x80};

enum RecordTransform : int32_t { kRingTransform = 0, kEffectTransform = 1, kTrailTransform = 2, kRecordTransforms };

// Units use all three transforms of their row; bases use only the ring's.
HudTransform g_record_transforms[kMapRecords][kRecordTransforms];
HudTransform g_pointer_transform, g_pointer_ring_transform, g_marker_transform, g_tower_ring_transform;
MapUnitDraw g_unit_draw[kMapUnits];
// The tower ring has a template and a drawn copy. The record ring is scratch space, overwritten
// for each unit and base.
HudRing g_pointer_ring, g_tower_ring, g_tower_ring_drawn, g_record_ring;
HudStrip g_order_line;
Vec g_order_points[2];

// The 16-bit angle of ring point i.
int32_t ring_angle(int32_t i) { return int32_t(float(i) * kRingStepRadians * 32768.0f / kPi); }

// The ground height at (x, z); terrain that behaves like arena 2 is never below 0.
float ground_at(float x, float z) {
    Vec p{x, 0.0f, z};
    const int32_t type = map_terrain_sample(&p);
    // The sample call returns the terrain type and leaves the height in p.y.
    if (port_arena_like(type) == kArenaNoDepth && p.y < 0.0f) return 0.0f;
    return p.y;
}

// The highest byte comes first: 0x80402010 gives 128, 64, 32, 16.
void colour_bytes(uint32_t rgba, uint8_t* out) {
    for (int32_t i = 0; i < 4; ++i) out[i] = uint8_t(rgba >> (24 - 8 * i));
}

// The modes in which the sky's animation is frozen.
bool holds_units(uint32_t mode) {
    return mode == kMapModeScript || mode == kMapModeEnding || mode == kMapModeEngage || mode == kMapModeDebug;
}

void reset_transforms() {
    for (HudTransform* t : {&g_pointer_transform, &g_pointer_ring_transform, &g_marker_transform,
                            &g_tower_ring_transform})
        hud_transform_init(t);
    for (auto& record : g_record_transforms)
        for (HudTransform& t : record) hud_transform_init(&t);
}

// Must run before the draws, which use the matrices updated here.
void place_records(MapState& m) {
    MapUnit* units = map_units();
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) {
            const int32_t r = map_unit_index(side, slot);
            MapUnit& u = units[r];
            HudTransform* t = g_record_transforms[r];
            // Height stays 0 because the ring's points already carry the absolute ground height;
            // adding the unit's own height would count it twice.
            t[kRingTransform].translation = Vec{u.pos.x, 0.0f, u.pos.z};
            t[kEffectTransform].translation = u.pos;
            // The trail spreads about the unit where it stopped.
            t[kTrailTransform].translation = u.pos;
            for (int32_t k = 0; k < kRecordTransforms; ++k) hud_transform_update(&t[k]);
            // The camera follows this centre and the unit's labels hang from it; a model
            // still loading has none yet and stands in at the unit's position.
            Vec centre = u.pos, screen;
            model_get_bound_center(r, &centre);
            u.model_pos = centre;
            hud_project_point(&centre, &screen);
            u.screen_pos[0] = screen.x;
            u.screen_pos[1] = screen.y;
        }
    }
    // Bases get a ring transform only; their model centre and screen position are not updated
    // here.
    for (int32_t b = 0; b < m.unit_count[2]; ++b) {
        HudTransform& t = g_record_transforms[kMapFirstBaseRecord + b][kRingTransform];
        const Vec& pos = units[kMapFirstBaseRecord + b].pos;
        t.translation = Vec{pos.x, 0.0f, pos.z};
        hud_transform_update(&t);
    }
}

void sky_step(MapState& m) {
    model_set_frozen(kSkyRow, holds_units(m.mode) ? 1 : 0);
    if (!(m.flags & kMapSkyResync)) return;
    // Converts the clock to ticks since 05:00. At 07:10:30 that is 7 x 1800 + 10 x 30 - 9000 + 15
    // = 3915.
    const float frame = float(m.clock[1] * kDayTicksPerHour + m.clock[2] * kTicksPerMinute - kTicksSince5) +
                        float(m.clock[3]) / 2.0f;
    model_anim_seek(kSkyRow, frame);
    // Cleared after the seek, so one request moves the animation once and it then runs on by
    // itself.
    m.flags &= ~kMapSkyResync;
}

void draw_record_ring(int32_t record, MapUnit& u) {
    HudRing& ring = g_record_ring;
    ring.unused = 0;
    ring.blend = 0;
    ring.line_width = kRingWidth;
    colour_bytes(u.ring_color, ring.color);
    for (int32_t i = 0; i < kRingPoints; ++i) {
        const Vec& p = u.ring[i];
        // x and z are offsets from the unit, while y is an absolute height sampled at the offset's
        // place on the map. This is how the ring follows slopes as the unit moves.
        ring.points[i] = Vec{p.x, ground_at(u.pos.x + p.x, u.pos.z + p.z) + u.ring_lift, p.z};
    }
    hud_draw_ring(&ring, g_record_transforms[record][kRingTransform].matrix);
}

void map_draw_unit_rings(const MapState& m) {
    MapUnit* units = map_units();
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t slot = 0; slot < m.unit_count[side]; ++slot) {
            const int32_t r = map_unit_index(side, slot);
            if ((units[r].flags & kUnitOnMap) && model_project_bounds(r, nullptr, nullptr, 0.0f))
                draw_record_ring(r, units[r]);
        }
    }
    for (int32_t b = 0; b < m.unit_count[2]; ++b) {
        const int32_t r = kMapFirstBaseRecord + b;
        // Two index ranges meet here: visibility goes by the base's model row, the ring by its map
        // record. Both are offset by the same b.
        if ((units[r].flags & kUnitOnMap) && model_is_visible(kMapBaseRowFirst + b)) draw_record_ring(r, units[r]);
    }
}

// A ring of absolute points around a centre, each stood on the ground.
void stand_ring(HudRing& ring, float cx, float cz, float radius, float lift, bool clamp) {
    for (int32_t i = 0; i < kRingPoints; ++i) {
        const int32_t a = ring_angle(i);
        // Adding 0x4000, a quarter turn, makes the second sine a cosine, so point 0 lies straight
        // along +z.
        float x = cx + sin16(a) * radius, z = cz + sin16(a + 0x4000) * radius;
        if (clamp) {
            // Points beyond the map are pulled to its edge before the ground is sampled, so a
            // tower near the border gets a ring flattened along that side.
            x = std::clamp(x, -kMapHalfExtent, kMapHalfExtent);
            z = std::clamp(z, -kMapHalfExtent, kMapHalfExtent);
        }
        ring.points[i] = Vec{x, ground_at(x, z) + lift, z};
    }
}

void map_draw_tower_ring(const MapState& m) {
    // Drawn only while the pointer is over exactly one thing and that thing is a base.
    if (m.hover_count != 1 || m.hover_kind != kHoverBase) return;
    const MapBase* base = map_base_get(m.hover_index);
    if (base == nullptr) return;
    const float radius = map_tower_ring_radius(base->facility[0], base->facility[1]);
    // An exact comparison is enough, as the function returns a literal 0 when neither facility is
    // a tower.
    if (radius == 0.0f) return;
    // New random values from 0 to 127 on each draw make the ring flicker.
    for (int32_t i = 0; i < 3; ++i) g_tower_ring.color[i] = uint8_t(SBL_Rand() % kRandomColourRange);
    g_tower_ring.color[3] = kTowerRingAlpha;
    // The ring is stood on the ground in a copy: its own points stay as set up.
    g_tower_ring_drawn = g_tower_ring;
    stand_ring(g_tower_ring_drawn, base->pos.x, base->pos.z, radius, kTowerRingLift, true);
    hud_draw_ring(&g_tower_ring_drawn, g_tower_ring_transform.matrix);
}

void map_draw_pointer_ring(const MapState& m) {
    stand_ring(g_pointer_ring, m.dest.x, m.dest.z, map_get_pointer().ptr_radius, kRingLift, false);
    hud_draw_ring(&g_pointer_ring, g_pointer_ring_transform.matrix);
    // The marker's corners carry the ground height themselves, so the transform moves it only in x
    // and z.
    g_marker_transform.translation = Vec{m.dest.x, 0.0f, m.dest.z};
    map_draw_ground_marker(&g_marker_transform);
}

// Picks the shared cloud for the terrain and moves the unit's own alpha by one step, so it should
// run once per unit and frame. Both ramps take 16 steps from 0: 32 / 2 for sparks, 128 / 8 for
// smoke and ripples. On other terrain the alpha falls, but no cloud is returned, so nothing is
// drawn while it does.
HudParticles* cloud_for(MapUnitDraw& d, int32_t terrain) {
    switch (port_arena_like(terrain)) {
    case kArenaLava:
        hud_step_up_u8(&d.effect_alpha, kSparksAlphaMax, kSparksAlphaStep);
        return &map_cloud(kCloudSparks);
    case kArenaSand:
    case kArenaDesert:
        hud_step_up_u8(&d.effect_alpha, kCloudAlphaMax, kCloudAlphaStep);
        return &map_cloud(kCloudSmoke);
    case kArenaWater:
        hud_step_up_u8(&d.effect_alpha, kCloudAlphaMax, kCloudAlphaStep);
        return &map_cloud(kCloudRipples);
    default:
        hud_step_down_u8(&d.effect_alpha, 0, kCloudAlphaStep);
        return nullptr;
    }
}

void map_draw_trails() {
    MapUnit* units = map_units();
    HudQuadFan& fan = map_trail_fan();
    // Goes over all unit records, not just those in use, and leaves it to the projection test to
    // skip drawing.
    for (int32_t r = 0; r < kMapUnits; ++r) {
        MapUnit& u = units[r];
        MapUnitDraw& d = g_unit_draw[r];
        HudTransform& trail = g_record_transforms[r][kTrailTransform];
        const bool on_screen = model_project_bounds(r, nullptr, nullptr, 0.0f) != 0;
        if (u.flags & kUnitMoving) {
            // Reset on each frame of movement, so the spread and fade begin from the same values
            // whenever the unit stops.
            for (float& s : d.trail_scale) s = kTrailScaleMoving;
            u.trail_alpha = kTrailAlphaMoving;
        } else {
            // One fan serves all units, so its alpha has to be set right before the draw.
            fan.color[3] = u.trail_alpha;
            // Drawn at this frame's scales: a unit that stops again starts small, not at
            // the spread its last stop reached.
            trail.scale = Vec{d.trail_scale[0], d.trail_scale[1], d.trail_scale[2]};
            hud_transform_update(&trail);
            if (on_screen) hud_draw_quad_fan(&fan, trail.matrix);
            // Growth and fading go on off screen too, so a trail that comes back into view has
            // aged as it should.
            for (float& s : d.trail_scale) hud_step_up_f32(&s, kTrailScaleMax, kTrailScaleStep);
            hud_step_down_u8(&u.trail_alpha, 0, kTrailAlphaFall);
        }
        // From here on only visible units count; the cloud alpha of a hidden unit keeps its last
        // value.
        if (!on_screen) continue;
        if (HudParticles* cloud = cloud_for(d, u.terrain)) {
            // The cloud is shared between units as well, and takes this unit's alpha for this draw
            // only.
            cloud->color[3] = d.effect_alpha;
            hud_draw_particles(cloud, g_record_transforms[r][kEffectTransform].matrix);
        }
    }
    // Particles age once a frame, after the unit loop. Inside it, a shared cloud would run faster
    // the more units stood on its terrain.
    for (int32_t c = 0; c < kCloudCount; ++c) {
        HudParticles& cloud = map_cloud(c);
        for (int32_t i = 0; i < cloud.count; ++i) ++cloud.particles[i].age;
        ++cloud.frames;
    }
}

void map_draw_order_line(MapState& m) {
    const bool choosing = (m.mode == kMapModeIdle && m.phase == kDestChoosingMode0Phase) ||
                          (m.mode == kDestChoosingMode2 && m.phase == kDestChoosingMode2Phase);
    if (!choosing) return;
    // The near end follows the pointer and is set anew here; the other end stays where it was last
    // set. Both are world positions, so the view matrix alone is enough to draw them.
    g_order_points[0] = Vec{m.dest.x, ground_at(m.dest.x, m.dest.z), m.dest.z};
    Mtx view;
    effect_camera_view_mtx(view);
    hud_draw_strip_3d(&g_order_line, view);
}

}  // namespace

// Order does not matter: a tower in either slot gives the plain range, and a watchtower in the
// other slot gives the wider one. Two towers give the plain range once, not a sum.
float map_tower_ring_radius(uint8_t a, uint8_t b) {
    const auto tower = [](uint8_t f) { return f == kFacilityGroundTower || f == kFacilityAirTower; };
    if (tower(a)) return b == kWatchtower ? kTowerRangeWatch : kTowerRange;
    if (tower(b)) return a == kWatchtower ? kTowerRangeWatch : kTowerRange;
    return 0.0f;
}

const MapUnitDraw& map_unit_draw(int32_t record) { return g_unit_draw[record]; }
const HudTransform& map_unit_trail_transform(int32_t record) { return g_record_transforms[record][kTrailTransform]; }
// The points are absolute map positions from the latest draw, not offsets from the pointer.
const Vec* map_pointer_ring_points() { return g_pointer_ring.points; }
const Vec* map_tower_ring_points() { return g_tower_ring_drawn.points; }
const Vec* map_order_line_points() { return g_order_points; }

void map_rings_init() {
    const MapState& m = map_get_state();
    MapUnit* units = map_units();
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < m.unit_count[side]; ++slot)
            map_unit_ring_init(units[map_unit_index(side, slot)], side);
    for (int32_t b = 0; b < m.unit_count[2]; ++b) {
        // A base that cannot be found gets the ring of an unowned one.
        const MapBase* base = map_base_get(b);
        map_unit_ring_init(units[kMapFirstBaseRecord + b], base != nullptr ? base->owner : kBaseOwnerNobody);
    }
}

void map_draw_init() {
    g_pointer_ring = HudRing{};
    g_pointer_ring.blend = kOverlayRingBlend;
    g_pointer_ring.line_width = kOverlayRingWidth;
    std::copy(kGreyRing, kGreyRing + 4, g_pointer_ring.color);
    g_tower_ring = HudRing{};
    g_tower_ring.blend = kOverlayRingBlend;
    g_tower_ring.line_width = kOverlayRingWidth;
    std::copy(kGreyRing, kGreyRing + 4, g_tower_ring.color);
    for (int32_t i = 0; i < kRingPoints; ++i) {
        const int32_t a = ring_angle(i);
        // A flat circle about the origin; drawing replaces these points in the copy with ones
        // around the hovered base.
        g_tower_ring.points[i] = Vec{sin16(a) * kTowerRange, 0.0f, sin16(a + 0x4000) * kTowerRange};
    }
    // Gives the copy defined points before the first tower is hovered, since they can be read from
    // outside.
    g_tower_ring_drawn = g_tower_ring;
    g_order_line = HudStrip{};
    g_order_line.line_width = kOrderLineWidth;
    g_order_line.tile = kOrderLineTile;
    g_order_line.flags = kHudScrolling;
    g_order_line.texture = draw_asset_image(0, 1, kOrderLineImage);
    g_order_line.count = 2;
    g_order_line.color[0] = g_order_line.color[1] = g_order_line.color[2] = g_order_line.color[3] = 128;
    g_order_points[0] = g_order_points[1] = Vec{};
    // The strip keeps a pointer to this array, so later writes to the two points move the line
    // without further setup. The array must outlive the strip, which its static storage ensures.
    g_order_line.points = g_order_points;
    for (MapUnitDraw& d : g_unit_draw) d = MapUnitDraw{};
}

// Two crossed triangles over the pointer, turning; each is a quad whose tip is doubled.
void map_draw_ground_marker(HudTransform* transform) {
    transform->rotation.x = transform->rotation.z = 0.0f;
    // Turns a little further on each call, so the speed depends on how often the marker is drawn.
    transform->rotation.y += kMarkerSpin;
    hud_transform_update(transform);
    const float g = map_get_pointer().ptr_ground, top = g + kMarkerHeight;
    const Vec wings[2][2] = {{{-kMarkerHalfWidth, top, 0.0f}, {kMarkerHalfWidth, top, 0.0f}},
                             {{0.0f, top, -kMarkerHalfWidth}, {0.0f, top, kMarkerHalfWidth}}};
    for (const auto& wing : wings) {
        HudQuad q{};
        q.blend = kMarkerBlend;
        q.corners[0] = q.corners[1] = Vec{0.0f, g, 0.0f};
        // The top corners go right, then left, so that tip, tip, right, left runs round the
        // outline without crossing itself.
        q.corners[2] = wing[1];
        q.corners[3] = wing[0];
        for (int32_t i = 0; i < 4; ++i) {
            // Corners 0 and 1 are the doubled tip and share its colour; the other two take the top
            // colour, which gives the fade between them.
            const uint8_t* colour = i < 2 ? kMarkerTip : kMarkerTop;
            std::copy(colour, colour + 4, q.colors[i]);
        }
        hud_draw_quad(&q, transform->matrix);
    }
}

// Copies the point, so the caller's need not stay alive. The position is kept until the next call
// or a new setup.
void map_order_line_set_end(const Vec* point) { g_order_points[1] = *point; }

void map_draw_3d() {
    MapState& m = map_get_state();
    // The first HUD frame starts all transforms afresh, before any of them is updated or placed.
    if (m.hud_frame == 0) reset_transforms();
    for (HudTransform* t : {&g_pointer_transform, &g_marker_transform, &g_pointer_ring_transform,
                            &g_tower_ring_transform})
        hud_transform_update(t);
    // Has to come before the draws: the pointer ring, the marker and the order line all read this
    // position.
    m.dest = map_get_pointer().ptr;
    place_records(m);
    sky_step(m);
    map_draw_unit_rings(m);
    map_draw_tower_ring(m);
    map_draw_pointer_ring(m);
    map_draw_trails();
    map_draw_order_line(m);
}
