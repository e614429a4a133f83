#pragma once
// The 40 model slots: characters in 0..19, each from its own member of the
// monster archive, and the 20 scenery models of a stage or arena in 20..39.
// A request queues a read; its completion translates the archive into host
// records and builds the slot's joint tree. Main thread only.
#include <cstdint>

#include "game/sbl/desc.h"
#include "game/sbl/mtx.h"

struct SBL_JObj;
struct SBL_CObj;
struct SBL_LObj;
struct SblArchive;
struct DvdRequest;

inline constexpr int32_t kModelSlots = 40;
inline constexpr int32_t kModelCharacterSlots = 20;
inline constexpr int32_t kModelAnims = 9;
inline constexpr int32_t kModelPoints = 16;
inline constexpr int32_t kModelMaskedShapes = 256;
inline constexpr int16_t kModelIdNone = 9999;
inline constexpr int16_t kModelIdScreenPanels = 10000;
inline constexpr uint32_t kModelWindowOffset = 0x168000;
inline constexpr uint32_t kModelWindowBytes = 0x80000;
inline constexpr uint16_t kModelPointNone = 0x7FFF;
inline constexpr uint16_t kModelPointResolved = 0x8000;

// flags
inline constexpr uint16_t kModelBlendMask = 0x0007;
inline constexpr uint16_t kModelShadeShift = 3;
inline constexpr uint16_t kModelAppliedShadeShift = 6;
inline constexpr uint16_t kModelOwnsBuffer = 1u << 9;
inline constexpr uint16_t kModelAssigned = 1u << 10;
inline constexpr uint16_t kModelPending = 1u << 11;
inline constexpr uint16_t kModelVisible = 1u << 12;
inline constexpr uint16_t kModelBoxBounds = 1u << 13;
inline constexpr uint16_t kModelCull = 1u << 14;
inline constexpr uint16_t kModelBlobShadow = 1u << 15;
// draw_flags
inline constexpr uint8_t kModelCasts = 1u << 0;
inline constexpr uint8_t kModelReceives = 1u << 1;
inline constexpr uint8_t kModelFog = 1u << 2;
inline constexpr uint8_t kModelFrozen = 1u << 3;
inline constexpr uint8_t kModelMasked = 1u << 4;
inline constexpr uint8_t kModelNoAnim = 1u << 5;
inline constexpr uint8_t kModelRebind = 1u << 6;
inline constexpr uint8_t kModelAdvance = 1u << 7;
// state_flags
inline constexpr uint8_t kModelPoseChanged = 1u << 0;
inline constexpr uint8_t kModelCentreValid = 1u << 1;

struct ModelAnimCtrl {
    float speed;
    float frame;
    float weight;
    float prev_speed;
    float prev_frame;
    float prev_weight;
    int8_t index;
    int8_t prev_index;
    int8_t queued;
    int8_t direction;
    uint8_t blend_length;
    uint8_t blend_counter;
    uint8_t hold_counter;
};

struct ModelArchive {
    uint32_t file_size;
    uint32_t data_size;
    uint32_t reloc_count;
    uint32_t public_count;
    uint32_t extern_count;
    uint32_t header_word_14;
    const uint8_t* data;
    const uint8_t* file;
    uint32_t marker;  // 1 whenever the record is cleared
};

struct ModelTransform {
    Vec position;
    Vec rotation;
    Vec extra;
    Vec scale;
};

struct ModelSlot {
    uint8_t* file;
    ModelArchive archive;
    SceneData* scene;
    SBL_CObj* camera;
    SBL_LObj* lights;
    SBL_JObj* root;
    uint32_t anim_frames[kModelAnims];
    uint32_t joint_count;
    uint32_t pobj_count;
    int8_t bound_anim;
    ModelAnimCtrl anim;
    ModelTransform transform;
    uint8_t mask[32];
    uint16_t points[kModelPoints];
    Vec point_pos[kModelPoints];
    Vec bound_centre;
    Vec box_min;
    Vec box_max;
    uint8_t colour[4];
    uint8_t shade_colour[4];
    uint8_t applied_shade_colour[4];
    int16_t ready;
    uint16_t slot_class;
    int16_t model_id;
    int16_t monster;
    uint16_t flags;
    uint8_t draw_flags;
    uint8_t state_flags;
};

struct ModelArchiveEntry {
    ModelArchiveEntry* next;
    ModelArchive* archive;
    const uint8_t* file;
    uint32_t file_size;
    SblArchive* context;
    SceneData* scene;
    uint64_t host_bytes;
    uint32_t dead;
    uint32_t has_props_group;
};

int model_table_init();
// Forgets the slots and the conversion list without freeing them: the game's
// memory they lived in was made anew (tests). The conversions' translator
// contexts, host memory, are closed: their files are taken for archives no more.
void model_layer_forget();
int model_slot_create(int32_t slot);
void model_slot_reset(int32_t slot);
int model_anim_ctrl_init(ModelAnimCtrl* ctrl);
int model_slot_assign(int32_t slot, int32_t id);
void model_slot_unload(int32_t slot);
int model_load(int32_t slot, int32_t id);
int model_load_file(int32_t slot, const char* path, void* destination, int32_t size, int32_t offset);
void model_load_done(DvdRequest* request, int32_t ok);
// Scenery archives: a battle arena's or a map stage's.
inline constexpr int32_t kSceneKindArena = 0;
inline constexpr int32_t kSceneKindStage = 1;
int model_load_scene(int32_t kind, int32_t id, int32_t force);
void model_scene_load_done(DvdRequest* request, int32_t ok);
int model_slot_setup(int32_t slot, uint8_t* file, uint32_t size);
int model_archive_parse(ModelArchive* archive, uint8_t* file, uint32_t size);
void* model_archive_get_public(ModelArchive* archive, const char* name);
int32_t model_slot_get_id(int32_t slot);
int32_t model_slot_get_card_pos(int32_t slot);
int model_is_loaded(int32_t slot);
void model_archive_stats(int32_t* converted, int32_t* alive, int32_t* released, uint64_t* host_bytes);
// Whether the slot's archive was converted with a props_group symbol.
int model_archive_has_props_group(const ModelArchive* archive);

// The slot record, NULL for a bad index or an absent slot.
ModelSlot* model_slot(int32_t slot);
// The slot whose joint tree is being built (its materials remember it), or NULL.
ModelSlot* model_slot_building();
// A new root joint with the trees of the model sets as children; the materials
// made remember `tagged` (NULL: a plain tree, as the blend's second tree is).
SBL_JObj* model_joint_tree_create(ModelSlot* tagged, ModelSetDesc** sets);
// Which joint each model set's animations play on: the one walk that both the
// load check and the bind take, so that an animation plays only where it was
// checked. The sets with a joint are the root's children in list order. The
// first of them plays on its own joint; each later one plays on the next
// sibling of the joint before when the archive is a props group, else on that
// joint's first child (a chain of sets below the first). A set without a joint
// has no part in the tree: it takes no joint and its animations play nowhere
// (the load leaves them out), and the walk goes on as if it were not there.
// `fn` gets every set in list order with the description of the joint its
// animations play on, and that joint of `root`'s tree when a root is given;
// null when they have none (no joint of its own, or a chain that has ended).
void model_anim_walk(ModelSetDesc** sets, bool props_group, SBL_JObj* root,
                     void (*fn)(int32_t index, ModelSetDesc* set, const SBL_Joint* desc, SBL_JObj* joint,
                                void* context),
                     void* context);
// Binds animation n of every set to the joint the walk gives it, leaving out a
// set whose lists end before n; true when any set had one to bind.
bool model_anim_bind_sets(ModelSetDesc** sets, bool props_group, SBL_JObj* root, int32_t n);
// Calls fn for every display object of a joint (and its siblings when asked) and
// of the joints below it, depth first, skipping joints without display objects
// and not descending below instances.
struct SBL_DObj;
void model_walk_dobjs(SBL_JObj* jobj, bool siblings, void (*fn)(SBL_DObj* dobj, void* context), void* context);
// The joint of the first model set's tree at a depth-first index, as the set-up counts them.
SBL_JObj* model_slot_joint(const ModelSlot* s, uint32_t index);
// Calls fn for every joint of that tree with its index, in index order: one walk
// where asking model_slot_joint for each index would search from the top each time.
void model_slot_each_joint(const ModelSlot* s, void (*fn)(SBL_JObj* joint, uint32_t index, void* context),
                           void* context);

// The slot's camera, made from its scene's camera description on first use; for
// n in 0..8 it also starts camera animation n (the eye's and the interest's with
// it) at `frame` with `rate`. NULL when the scene has no camera.
SBL_CObj* model_slot_camera(ModelSlot* s, int32_t n, float frame, float rate);

// The port's status-line counters of the model layer and its GX hooks.
struct ModelArchiveStats {
    int32_t converted;
    int32_t alive;
    int32_t released_not_freed;
    uint64_t host_bytes;
    uint32_t set_array_calls;
    uint32_t set_array_without_extent;
    uint32_t call_display_list_calls;
    uint32_t call_display_list_outside;
    uint32_t prims_submitted;
    uint32_t prims_bad_vertex_program;
};
void model_archive_stats(ModelArchiveStats* out);
