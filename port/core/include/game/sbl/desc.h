#pragma once
// Host records of the base library's descriptions: the structures of the SBL
// archives after translation into host layout (fields in file order, natural
// alignment, native pointers, host byte order). Raw payloads (vertex arrays,
// display lists, pixels, palettes, key streams, names) stay as the file holds
// them; the pointers below lead into the file's bytes.
//
// Data pointers of the archive that the console's code would have called (the
// expression function of SBL_ExpDesc) and opaque blocks are typed as plain
// bytes here, so no code can call into file data.
#include <cstdint>

// The one bound of the load checks on what an archive's descriptions chain or
// nest: the curves of an animation, a reference or animation list, a tree's depth.
inline constexpr uint32_t kSblMaxChainLength = 4096;

struct SBL_Joint;
struct SBL_DObjDesc;
struct SBL_Spline;
struct SBL_RObjDesc;
struct SBL_AObjDesc;
struct SBL_FObjDesc;
struct SBL_MObjDesc;
struct SBL_PObjDesc;
struct SBL_TObjDesc;
struct SBL_WObjDesc;

// Opaque bytes inside an archive (particle data, render descriptions, expression
// functions): never interpreted as code.
using SblOpaque = const uint8_t*;

struct SblVec {
    float x, y, z;
};
struct SblColor {
    uint8_t r, g, b, a;
};
struct floatx4 {
    float v[4];
};
struct floatx5 {
    float v[5];
};

struct SBL_RvalueList {
    uint32_t flags;
    void* joint;  // a reference: the joint's host record when translated, else file bytes
};
struct SBL_ExpDesc {
    SblOpaque func;  // a function address of the console: never called
    SBL_RvalueList* rvalue;
};
struct SBL_ByteCodeExpDesc {
    const uint8_t* bytecode;
    SBL_RvalueList* rvalue;
    // Host only: the program's byte extent in the archive (the translator records
    // it); a program without a known size is refused.
    uint32_t bytecode_size;
};
struct SBL_IKHintDesc {
    float bone_length;
    float rotate_x;
};
struct SBL_RObjDesc {
    SBL_RObjDesc* next;
    uint32_t flags;  // bits 28-30: 0 expression, 1 joint, 2 limit, 3 byte code, 4 IK hint
    union {
        SBL_ExpDesc* exp;
        SBL_ByteCodeExpDesc* bcexp;
        SBL_IKHintDesc* ik_hint;
        void* joint;
        float limit;
    } u;
};

struct SBL_FObjDesc {
    SBL_FObjDesc* next;
    uint32_t length;
    float startframe;
    uint8_t type;
    uint8_t frac_value;
    uint8_t frac_slope;
    uint8_t dummy0;
    const uint8_t* ad;  // key stream, `length` bytes
};
struct SBL_AObjDesc {
    uint32_t flags;
    float end_frame;
    SBL_FObjDesc* fobjdesc;
    void* obj_id;  // a reference
};
struct SBL_RObjAnimJoint {
    SBL_RObjAnimJoint* next;
    SBL_AObjDesc* aobjdesc;
};

struct SBL_WObjDesc {
    const char* class_name;
    SblVec pos;
    SBL_RObjDesc* robjdesc;
};
struct SBL_WObjAnim {
    SBL_AObjDesc* aobjdesc;
    SBL_RObjAnimJoint* robjanim;
};

struct SBL_Spline {
    uint8_t type;
    int16_t numcv;
    float tension;
    SblVec* cv;  // numcv (type 0), numcv * 3 - 2 (type 1) or numcv + 2 points
    float totalLength;
    float* segLength;  // numcv entries
    floatx5* segPoly;  // numcv - 1 entries
};

struct SBL_Joint {
    const char* class_name;
    uint32_t flags;
    SBL_Joint* child;
    SBL_Joint* next;
    union {
        SBL_DObjDesc* dobjdesc;  // flags & 0x4020 == 0
        SBL_Spline* spline;      // flags & 0x4000
        SblOpaque ptcl;          // flags & 0x20
    } u;
    SblVec rotation;
    SblVec scale;
    SblVec position;
    floatx4* mtx;  // three rows, or none
    SBL_RObjDesc* robjdesc;
};

struct SBL_Material {
    SblColor ambient;
    SblColor diffuse;
    SblColor specular;
    float alpha;
    float shininess;
};
static_assert(sizeof(SBL_Material) == 20);

struct SBL_PEDesc {
    uint8_t flags;
    uint8_t alpha_ref0;
    uint8_t alpha_ref1;
    uint8_t dst_alpha;
    uint8_t blend_type;
    uint8_t blend_src;
    uint8_t blend_dst;
    uint8_t blend_logic_op;
    uint8_t z_func;
    uint8_t alpha_comp0;
    uint8_t alpha_op;
    uint8_t alpha_comp1;
};
static_assert(sizeof(SBL_PEDesc) == 12);

struct SBL_ImageDesc {
    const uint8_t* image_ptr;
    uint16_t width;
    uint16_t height;
    uint32_t format;
    uint32_t mipmap;
    float minLOD;
    float maxLOD;
};
struct SBL_TlutDesc {
    const uint8_t* lut;
    uint32_t fmt;
    uint32_t tlut_name;
    uint16_t n_entries;
};
struct SBL_TexLODDesc {
    uint32_t minFilt;
    float LODBias;
    uint8_t bias_clamp;
    uint8_t edgeLODEnable;
    uint32_t max_anisotropy;
};
struct SBL_TObjTevDesc {
    uint8_t color_op, alpha_op, color_bias, alpha_bias;
    uint8_t color_scale, alpha_scale, color_clamp, alpha_clamp;
    uint8_t color_a, color_b, color_c, color_d;
    uint8_t alpha_a, alpha_b, alpha_c, alpha_d;
    SblColor konst;
    SblColor tev0;
    SblColor tev1;
    uint32_t active;  // bit 30 the colour part is used, bit 31 the alpha part
};
static_assert(sizeof(SBL_TObjTevDesc) == 32);

struct SBL_TObjDesc {
    const char* class_name;
    SBL_TObjDesc* next;
    uint32_t id;
    uint32_t src;
    SblVec rotate;
    SblVec scale;
    SblVec translate;
    uint32_t wrap_s;
    uint32_t wrap_t;
    uint8_t repeat_s;
    uint8_t repeat_t;
    uint32_t blend_flags;
    float blending;
    uint32_t magFilt;
    SBL_ImageDesc* imagedesc;
    SBL_TlutDesc* tlutdesc;
    SBL_TexLODDesc* lod;
    SBL_TObjTevDesc* tev;
};

struct SBL_MObjDesc {
    const char* class_name;
    uint32_t rendermode;
    SBL_TObjDesc* texdesc;
    SBL_Material* mat;
    SblOpaque renderdesc;
    SBL_PEDesc* pedesc;
};

struct SBL_VtxDescList {
    uint32_t attr;  // 255 ends the list
    uint32_t attr_type;
    uint32_t comp_cnt;
    uint32_t comp_type;
    uint8_t frac;
    uint16_t stride;
    const uint8_t* vertex;  // big-endian array as stored in the archive
};
struct SBL_ShapeSetDesc {
    uint16_t flags;
    uint16_t nb_shape;
    int32_t nb_vertex_index;
    SBL_VtxDescList* vertex_desc;
    const uint8_t** vertex_idx_list;  // nb_shape tables
    int32_t nb_normal_index;
    SBL_VtxDescList* normal_desc;
    const uint8_t** normal_idx_list;  // nb_shape tables
};
struct SBL_EnvelopeDesc {
    SBL_Joint* joint;  // none ends the list
    float weight;
};
struct SBL_PObjDesc {
    const char* class_name;
    SBL_PObjDesc* next;
    SBL_VtxDescList* verts;
    uint16_t flags;
    uint16_t n_display;
    const uint8_t* display;  // n_display * 32 bytes
    union {
        SBL_Joint* joint;              // flags & 0x3000 == 0
        SBL_ShapeSetDesc* shape_set;   // 0x1000
        SBL_EnvelopeDesc** envelope_p; // 0x2000
    } u;
};

struct SBL_DObjDesc {
    const char* class_name;
    SBL_DObjDesc* next;
    SBL_MObjDesc* mobjdesc;
    SBL_PObjDesc* pobjdesc;
};

struct SBL_TexAnim {
    SBL_TexAnim* next;
    uint32_t id;
    SBL_AObjDesc* aobjdesc;
    SBL_ImageDesc** imagetbl;
    SBL_TlutDesc** tluttbl;
    uint16_t n_imagetbl;
    uint16_t n_tluttbl;
};
struct SBL_ChanAnim {
    SBL_ChanAnim* next;
    SBL_AObjDesc* aobjdesc;
};
struct SBL_TevRegAnim {
    SBL_TevRegAnim* next;
    SBL_AObjDesc* aobjdesc;
};
struct SBL_RenderAnim {
    SBL_ChanAnim* chananim;
    SBL_TevRegAnim* reganim;
};
struct SBL_MatAnim {
    SBL_MatAnim* next;
    SBL_AObjDesc* aobjdesc;
    SBL_TexAnim* texanim;
    SBL_RenderAnim* renderanim;
};
struct SBL_ShapeAnim {
    SBL_ShapeAnim* next;
    SBL_AObjDesc* aobjdesc;
};
struct SBL_ShapeAnimDObj {
    SBL_ShapeAnimDObj* next;
    SBL_ShapeAnim* shapeanim;
};
struct SBL_AnimJoint {
    SBL_AnimJoint* child;
    SBL_AnimJoint* next;
    SBL_AObjDesc* aobjdesc;
    SBL_RObjAnimJoint* robj_anim;
    uint32_t flags;
};
struct SBL_MatAnimJoint {
    SBL_MatAnimJoint* child;
    SBL_MatAnimJoint* next;
    SBL_MatAnim* matanim;
};
struct SBL_ShapeAnimJoint {
    SBL_ShapeAnimJoint* child;
    SBL_ShapeAnimJoint* next;
    SBL_ShapeAnimDObj* shapeanimdobj;
};

struct SBL_CObjDesc {
    struct {
        const char* class_name;
        uint16_t flags;
        uint16_t projection_type;  // 1 perspective, 2 frustum, 3 orthographic
        struct {
            int16_t xmin, xmax, ymin, ymax;  // left, right, top, bottom
        } viewport;
        struct {
            uint16_t left, right, top, bottom;
        } scissor;
        SBL_WObjDesc* eyepos;
        SBL_WObjDesc* interest;
        float roll;
        SblVec* up_vector;
        float nnear;
        float ffar;
    } common;
    // Perspective: top is the field of view and bottom the aspect ratio.
    struct {
        float top, bottom, left, right;
    } frustum;
};
struct SBL_CameraAnim {
    SBL_AObjDesc* aobjdesc;
    SBL_WObjAnim* eye_anim;
    SBL_WObjAnim* interest_anim;
};

struct SBL_LightPointDesc {
    float ref_br;
    float ref_dist;
    uint32_t dist_func;
};
struct SBL_LightSpotDesc {
    float cutoff;
    uint32_t spot_func;
    float ref_br;
    float ref_dist;
    uint32_t dist_func;
};
struct SBL_LightAttn {
    float a0, a1, a2, k0, k1, k2;
};
struct SBL_LightDesc {
    const char* class_name;
    SBL_LightDesc* next;
    uint16_t flags;
    uint16_t attnflags;
    SblColor color;
    SBL_WObjDesc* position;
    SBL_WObjDesc* interest;
    union {
        SBL_LightPointDesc* point;
        SBL_LightSpotDesc* spot;
        SBL_LightAttn* attn;
    } u;
};

struct SBL_FogAdjDesc {
    uint32_t flags;
    uint16_t center;
    uint16_t width;
    float mtx[16];
};
struct SBL_FogDesc {
    uint32_t type;
    SBL_FogAdjDesc* fogadjdesc;
    float start;
    float end;
    SblColor color;
};

// Scene archives: the public "scene_data" structure and what it leads to.
struct ModelSetDesc {
    SBL_Joint* joint;
    SBL_AnimJoint** anim;
    SBL_MatAnimJoint** matanim;
    SBL_ShapeAnimJoint** shapeanim;
};
struct SceneCamera {
    SBL_CObjDesc* cobj;
    SBL_CameraAnim** anim;
};
struct SceneLightSet {
    SBL_LightDesc* light;
    SblOpaque anim;
};
struct SceneFogSet {
    SBL_FogDesc* fog;
    SblOpaque anim;
};
struct SceneData {
    ModelSetDesc** models;
    SceneCamera* camera;
    SceneLightSet** lights;
    SceneFogSet* fog;
};

// TPL files.
struct TplImage {
    uint16_t height;
    uint16_t width;
    uint32_t format;
    const uint8_t* data;
    uint32_t wrap_s;
    uint32_t wrap_t;
    uint32_t min_filter;
    uint32_t mag_filter;
    float lod_bias;
    uint8_t edge_lod;
    uint8_t min_lod;
    uint8_t max_lod;
    uint8_t unpacked;
};
struct TplClut {
    uint16_t entries;
    uint8_t unpacked;
    uint8_t pad;
    uint32_t format;
    const uint8_t* data;
};
struct TplDescriptor {
    TplImage* image;
    TplClut* clut;
};
struct TplPalette {
    uint32_t magic;
    uint32_t count;
    TplDescriptor* descriptors;
};
