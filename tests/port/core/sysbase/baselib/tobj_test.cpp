/*
 * Builds short chains of texture layers from descriptors kept in the fixture and checks the
 * numbers, matrices, expression records and GX calls the layer code produces from them. A test
 * usually calls chain() to load the layers, runs an assignment, set-up or update step, reads the
 * layers' fields or the lines caught by SblGxLog, and then removes the layers. The two descriptor
 * checks work on plain descriptors and load nothing. Expression tests read the records as
 * make_texp leaves them, before a compile places constants. The TEV stage counter and the camera
 * hooks live outside the layers, so the tests that use them reset them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/sbl/aobj.h"
#include "game/sbl/tev.h"
#include "game/sbl/tobj.h"
#include "platform/gx/post_tex_mtx.h"
#include "tests/support/sbl_gx_log.h"
#include "tests/support/sbl_heap.h"

namespace {

// GX takes texel and palette data from addresses aligned to 32 bytes. The elements past the three
// written ones are zero.
alignas(32) const uint8_t kTexels[256] = {1, 2, 3};
// Palette entries are 16 bits wide, so 512 bytes hold the 256 entries of the largest palette used
// below.
alignas(32) const uint8_t kPalette[512] = {4, 5, 6};

// Keeps the descriptors a chain was loaded from alive for the whole test, so a test can change one
// and load it again. Each call of chain() overwrites them.
class SblTextureTest : public ::testing::Test {
protected:
    void SetUp() override { sbl_test_reset_memory(); }

    // A chain of layers from `flags`, one per entry, each with its own image.
    SBL_TObj* chain(const std::vector<uint32_t>& flags, uint32_t format = 6) {
        // Both vectors get their final size before an address is taken from them. Growing them
        // inside the loop could move the elements and leave the next and imagedesc pointers
        // dangling.
        descs_.assign(flags.size(), SBL_TObjDesc{});
        images_.assign(flags.size(), SBL_ImageDesc{kTexels, 8, 8, format, 0, 0.0f, 0.0f});
        for (size_t i = 0; i < flags.size(); ++i) {
            SBL_TObjDesc& d = descs_[i];
            d.next = i + 1 < flags.size() ? &descs_[i + 1] : nullptr;
            // The id is the position in the chain, and animations find their layer by it: a
            // SBL_TexAnim with id 1 drives the second layer.
            d.id = static_cast<uint32_t>(i);
            d.src = 4;
            d.scale = {1, 1, 1};
            // The repeats must not be zero, because make_mtx stops on its assertion otherwise.
            d.repeat_s = d.repeat_t = 1;
            d.blend_flags = flags[i];
            d.blending = 1.0f;
            d.magFilt = 1;
            d.imagedesc = &images_[i];
        }
        return SBL_TObjLoadDesc(descs_.data());
    }

    std::vector<SBL_TObjDesc> descs_;
    std::vector<SBL_ImageDesc> images_;
};

// Checks how maps, coordinates and matrices are shared out when a chain asks for more than there
// are. The returned number follows the coordinates, not the layers: the mixed chain uses seven
// maps but returns 8, since five ordinary layers, two bump coordinates and one toon coordinate
// make eight.
TEST_F(SblTextureTest, ResourceAssignment) {
    // The round brackets matter: they give nine zeros, where braces would give the two values 9
    // and 0.
    SBL_TObj* nine = chain(std::vector<uint32_t>(9, 0));
    EXPECT_EQ(SBL_TObjAssignResources(nine), 8u);
    uint32_t i = 0;
    for (SBL_TObj* t = nine; t != nullptr; t = t->next, ++i) {
        if (i < 8) {
            EXPECT_EQ(t->texmap, i);
            EXPECT_EQ(t->coord, i);
            // A matrix takes three rows, so the numbers go up by 3: layer 0 has 64 and layer 7 has
            // 64 + 21 = 85.
            EXPECT_EQ(t->mtxid, 64 + 3 * i);
        } else {
            EXPECT_EQ(t->texmap, SBL_TEXMAP_NONE);
        }
    }
    SblGxLog log;
    // The ninth layer has no map, so the set-up must pass over it and load eight textures.
    SBL_TObjSetup(nine);
    EXPECT_EQ(log.starting_with("GXLoadTexObj").size(), 8u);
    SBL_TObjRemoveAll(nine);

    // Ordinary layers are held to five maps beside a bump and a toon layer; the
    // bump layer takes two coordinates, the toon layer the last map and coordinate.
    SBL_TObj* mixed = chain({0, TOBJ_BUMP, TOBJ_COORD_TOON, 0, 0, 0, 0, TOBJ_COORD_REFLECTION});
    EXPECT_EQ(SBL_TObjAssignResources(mixed), 8u);
    std::vector<uint32_t> maps, coords;
    for (SBL_TObj* t = mixed; t != nullptr; t = t->next) {
        maps.push_back(t->texmap);
        // The coordinate of a layer without a map carries no meaning, so 99 stands in for it in
        // the comparison.
        coords.push_back(t->texmap == SBL_TEXMAP_NONE ? 99 : t->coord);
    }
    // The ordinary layers at positions 0, 3, 4, 5 and 6 take maps 0 to 4. The reflection layer at
    // the end is the sixth ordinary one, so it gets none. The bump layer follows with map 5 and
    // coordinates 5 and 6, which pushes the toon layer's coordinate to 7 although its map is 6.
    EXPECT_EQ(maps, (std::vector<uint32_t>{0, 5, 6, 1, 2, 3, 4, 255}));
    EXPECT_EQ(coords, (std::vector<uint32_t>{0, 5, 7, 1, 2, 3, 4, 99}));
    // The bump layer's matrix has a number of the other range, the one SBL_TObjTexMtxId counts: 30
    // + 3 * 9 = 57.
    EXPECT_EQ(mixed->next->mtxid, 57u);
    SBL_TObjRemoveAll(mixed);
}

// The two palette sizes take slots from separate ranges: the 16-entry palette gets slot 0 and the
// 256-entry one slot 16, the first of the large slots.
TEST_F(SblTextureTest, PalettesTakeSlotsByTheirSize) {
    SBL_TObj* layers = chain({0, 0}, 9);
    const SBL_TlutDesc small{kPalette, 0, 0, 16}, large{kPalette, 0, 0, 256};
    // The set-up writes the chosen slot into the layer's palette descriptor, so the layers get
    // duplicates and the const originals stay as they are.
    layers->tlutdesc = SBL_TObjDupTlutDesc(&small);
    layers->next->tlutdesc = SBL_TObjDupTlutDesc(&large);
    SblGxLog log;
    SBL_TObjSetup(layers);
    std::vector<std::string> loads;
    // The slot is the last number on the logged line, so the text after the last space is enough.
    for (const std::string& line : log.starting_with("GXLoadTlut")) loads.push_back(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(loads, (std::vector<std::string>{"0", "16"}));
    EXPECT_EQ(layers->next->tlutdesc->tlut_name, 16u);
    // A palette loaded once in a set-up is not loaded again for a second layer.
    layers->next->tlut_index = 0;
    // The second layer now reads entry 0 of a table that points at the first layer's descriptor,
    // in place of its own palette. Both layers then name the very same descriptor, which is how
    // the set-up can tell that it is already loaded.
    SBL_TlutDesc* shared[2] = {layers->tlutdesc, nullptr};
    layers->next->tluttbl = shared;
    layers->next->n_tluttbl = 1;
    // Without this the loads of the first set-up would be counted again.
    log.clear();
    SBL_TObjSetup(layers);
    EXPECT_EQ(log.starting_with("GXLoadTlut").size(), 1u);
    const std::vector<std::string> textures = log.starting_with("GXLoadTexObj");
    ASSERT_EQ(textures.size(), 2u);
    // The second texture must point at the shared slot 0, not at slot 16, which it used in the
    // first set-up.
    EXPECT_NE(textures[1].find("tlut 0"), std::string::npos) << textures[1];
    // The table is an array on this function's stack, so the layer lets go of it before the chain
    // is removed.
    layers->next->tluttbl = nullptr;
    layers->next->n_tluttbl = 0;
    SBL_TObjRemoveAll(layers);
}

// Checks the vertical scale and translation of the layer matrix, then the conversion between
// matrix indices and matrix numbers with its limits.
TEST_F(SblTextureTest, TextureMatrices) {
    struct Case {
        uint32_t wrap_t;
        float scale_y;
        uint8_t repeat_t;
        float expected_ty;
    };
    // Mirrored wrapping shifts the translation by scale / repeats before scaling.
    const Case cases[] = {{2, 2.0f, 4, -1.0f}, {1, 2.0f, 4, 0.0f}, {2, 1.0f, 1, -1.0f}};
    // In the first case the shift is 2 / 4 = 0.5 and the scale 4 / 2 = 2, which gives -1. Shift
    // and scale are reciprocal, so the third case ends at -1 too, and wrap mode 1 has no shift at
    // all.
    for (const Case& c : cases) {
        SBL_TObj* t = chain({0});
        t->wrap_t = c.wrap_t;
        t->scale.y = c.scale_y;
        t->repeat_t = c.repeat_t;
        sblTObj.make_mtx(t);
        EXPECT_FLOAT_EQ(t->mtx[1][3], c.expected_ty) << c.wrap_t << " " << c.scale_y;
        EXPECT_FLOAT_EQ(t->mtx[1][1], c.repeat_t / c.scale_y);
        SBL_TObjRemove(t);
    }
    SBL_TObj* t = chain({0});
    t->repeat_s = 0;
    SBL_EXPECT_PANIC(sblTObj.make_mtx(t), "tobj->repeat_s && tobj->repeat_t");
    // Numbers are 30 + 3 * index: index 10 gives 60, the highest accepted, and number 33 gives
    // back index 1. Number 31 lies between two matrices and index 11 is past the end, so both stop
    // the program.
    EXPECT_EQ(SBL_TObjTexMtxId(10), 60u);
    EXPECT_EQ(SBL_TObjTexMtxIndex(33), 1u);
    SBL_EXPECT_PANIC(SBL_TObjTexMtxId(11), "texmtx index exceed hardware limit \\(11\\)");
    SBL_EXPECT_PANIC(SBL_TObjTexMtxIndex(31), "specified texmtx id desn't exist");
}

// Drives sblTObj.update by hand with a track type and a value: type 1 switches the image and type
// 2 moves the layer along x.
TEST_F(SblTextureTest, AnimationSwitchesImagesWithinItsTable) {
    SBL_TObj* t = chain({0, 0});
    // The images stay empty because the test compares their addresses alone.
    SBL_ImageDesc a{}, b{}, c{};
    SBL_ImageDesc* table[3] = {&a, &b, &c};
    SBL_TexAnim other{nullptr, 0, nullptr, nullptr, nullptr, 0, 0};
    // The animations are linked in the opposite order to the layers, id 1 before id 0, so matching
    // them by position would give the table to the wrong layer.
    SBL_TexAnim anim{&other, 1, nullptr, table, nullptr, 3, 0};
    SBL_TObjAddAnimAll(t, &anim);
    EXPECT_EQ(t->imagetbl, nullptr);  // layer 0 is animated by `other`, which has no images
    // An image switch without a table keeps the image (and does not stop).
    const SBL_ImageDesc* kept = t->imagedesc;
    const float first = 0.0f;
    sblTObj.update(t, 1, &first);
    EXPECT_EQ(t->imagedesc, kept);
    SBL_TObj* second = t->next;
    EXPECT_EQ(second->imagetbl, table);
    struct Case {
        float value;
        SBL_ImageDesc* expected;
    };
    // The value is cut to a whole number, so 2.7 selects entry 2. The order of the cases matters:
    // 0.0 puts the layer on the first image, and the values outside the three entries (3, -1 and
    // 1e9) must leave it there.
    const Case cases[] = {{2.7f, &c}, {0.0f, &a}, {3.0f, &a}, {-1.0f, &a}, {1e9f, &a}};
    for (const Case& k : cases) {
        sblTObj.update(second, 1, &k.value);
        EXPECT_EQ(second->imagedesc, k.expected) << k.value;
    }
    const float shift = 0.5f;
    // The flag is cleared first, so that finding it set afterwards shows that the move itself
    // asked for a new matrix.
    second->flags &= ~TOBJ_MTX_DIRTY;
    sblTObj.update(second, 2, &shift);
    EXPECT_EQ(second->translate.x, 0.5f);
    EXPECT_TRUE(second->flags & TOBJ_MTX_DIRTY);
    SBL_TObjRemoveAll(t);
}

// A palette switch takes only palettes of the table that have their data: one
// without would be loaded from nowhere at the next draw.
TEST_F(SblTextureTest, AnimationSwitchesPalettesWithinItsTable) {
    // The three entries cover a usable palette, one without data and a null pointer.
    SBL_TObj* t = chain({0});
    SBL_TlutDesc with_data{kPalette, 1, 0, 16}, without{nullptr, 1, 0, 16};
    SBL_TlutDesc* table[3] = {&with_data, &without, nullptr};
    SBL_TexAnim anim{nullptr, 0, nullptr, nullptr, table, 0, 3};
    SBL_TObjAddAnimAll(t, &anim);
    // A fresh layer uses its own palette, index 255. The first case below relies on this, since it
    // expects a refused switch to leave the index alone.
    ASSERT_EQ(t->tlut_index, 255);
    struct Case {
        float value;
        uint8_t expected;
    };
    // Track type 10 switches the palette. Values 1.0 and 1.5 both reach entry 1, which has no
    // data, 2.0 reaches the null entry, and 3.0 and -1.0 miss the table. After 0.5 has selected
    // entry 0, these refused values must keep it.
    const Case cases[] = {{1.0f, 255}, {0.5f, 0}, {1.5f, 0}, {2.0f, 0}, {3.0f, 0}, {-1.0f, 0}};
    for (const Case& k : cases) {
        sblTObj.update(t, 10, &k.value);
        EXPECT_EQ(t->tlut_index, k.expected) << k.value;
    }
    // Index 255 means the layer's own palette: entries from it on cannot be named.
    std::vector<SBL_TlutDesc*> many(300, &with_data);
    SBL_TexAnim long_table{nullptr, 0, nullptr, nullptr, many.data(), 0, 300};
    // Adding an animation again replaces the layer's palette table, so the values below are
    // checked against 300 entries instead of three.
    SBL_TObjAddAnimAll(t, &long_table);
    // The index has to fit a byte with 255 kept apart. Cut to a byte, 256 would name palette 0 and
    // 299 palette 43. All three values past 254 must leave the index where the first case put it.
    const Case far[] = {{254.0f, 254}, {255.0f, 254}, {256.0f, 254}, {299.0f, 254}};
    for (const Case& k : far) {
        sblTObj.update(t, 10, &k.value);
        EXPECT_EQ(t->tlut_index, k.expected) << k.value;
    }
    SBL_TObjRemoveAll(t);
}

// A palette image a texture animation shows finds a palette in force: the
// layer's own, or one the palette track names from its first step.
TEST_F(SblTextureTest, CheckFindsAPaletteForEveryPaletteImageAnAnimationShows) {
    // One layer with one animation, complete and acceptable as it stands, which a case then
    // alters. Its members point at one another, so a Shape must stay where it was built: a copy
    // would still point into the original.
    struct Shape {
        SBL_TObjDesc layer{};
        SBL_ImageDesc image{kTexels, 8, 8, 1, 0, 0.0f, 0.0f}, palette_image{kTexels, 8, 8, 9, 0, 0.0f, 0.0f};
        SBL_ImageDesc* images[2] = {&image, &palette_image};
        SBL_TlutDesc palette{kPalette, 1, 0, 16};
        std::vector<SBL_TlutDesc*> palettes{&palette};
        // Stepped keys of one byte: image 0, image 1 from frame 5; palette 0 throughout.
        std::vector<uint8_t> image_keys{0x11, 0, 5, 1, 5}, palette_keys{0x11, 0, 5, 0, 5};
        // Type 1 marks the image track and type 10 the palette track. Cases write 9 to turn a
        // track into one that drives neither. The format 0x80 goes with one-byte keys and 0 with
        // floats.
        uint8_t image_type = 1, palette_type = 10, palette_format = 0x80;
        SBL_FObjDesc image_track{}, palette_track{};
        SBL_AObjDesc aobj{};
        SBL_TexAnim anim{};
        // Copies types, sizes and data pointers out of the other members, so it has to run after
        // the last change to them. A key vector assigned later could leave its track pointing at
        // freed memory.
        void link() {
            layer.id = 3;
            layer.imagedesc = &image;
            // The image track links to the palette track, so the animation object reaches both
            // through its one fobjdesc pointer.
            image_track = {&palette_track, static_cast<uint32_t>(image_keys.size()), 0.0f, image_type, 0x80, 0, 0,
                           image_keys.data()};
            palette_track = {nullptr, static_cast<uint32_t>(palette_keys.size()), 0.0f, palette_type, palette_format, 0,
                             0, palette_keys.data()};
            aobj.end_frame = 10.0f;
            aobj.fobjdesc = &image_track;
            // The id 3 matches the layer's. The palette count comes from the vector, so the cases
            // with 300 palettes announce all of them.
            anim = {nullptr, 3, &aobj, images, palettes.data(), 2, static_cast<uint16_t>(palettes.size())};
        }
    };
    const struct {
        const char* shape;
        void (*change)(Shape&);
        const char* sentence;  // null: accepted
    } cases[] = {
        {"a palette track naming the palette", [](Shape&) {}, nullptr},
        {"the layer's own palette and no palette track",
         [](Shape& s) {
             // With the palette track out of the way, the layer's own palette is the one left to
             // find.
             s.palette_type = 9;
             s.layer.tlutdesc = &s.palette;
         },
         nullptr},
        {"palette images that no image track shows", [](Shape& s) { s.image_type = 9; }, nullptr},
        {"a lone key that gives its value", [](Shape& s) { s.palette_keys = {0x06, 0, 5}; }, nullptr},
        {"palette 255 of a longer table, which means the layer's own",
         [](Shape& s) {
             // The table does have an entry 255, but that index is reserved for the layer's own
             // palette, so the track names nothing. The next case uses 254, the highest index that
             // can be named.
             s.palettes.assign(300, &s.palette);
             s.palette_keys = {0x11, 0, 5, 255, 5};
         },
         "mod.dat holds a texture animation whose palette track names no palette of its table."},
        {"palette 254 of a longer table",
         [](Shape& s) {
             s.palettes.assign(300, &s.palette);
             s.palette_keys = {0x11, 0, 5, 254, 5};
         },
         nullptr},
        {"a palette without its data", [](Shape& s) { s.palette.lut = nullptr; },
         "mod.dat holds a texture animation whose palette track names a palette without its data."},
        {"a palette key that is no number",
         [](Shape& s) {
             // The value bytes 00 00 C0 7F make 0x7FC00000, a NaN. It compares false with every
             // bound, so a range check written the wrong way round would let it through.
             s.palette_keys = {0x11, 0x00, 0x00, 0xC0, 0x7F, 5, 0, 0, 0, 0, 5};  // floats, low byte first
             s.palette_format = 0;
         },
         "mod.dat holds a texture animation whose palette track names no palette of its table."},
        {"a layer palette without its data and no palette track",
         [](Shape& s) {
             // The same layout as the accepted case with the layer's own palette, except that the
             // palette's data pointer is null, which counts as having no palette.
             s.palette_type = 9;
             s.layer.tlutdesc = &s.palette;
             s.palette.lut = nullptr;
         },
         "mod.dat holds a texture animation that shows a palette image with no palette."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        Shape shape;
        // The change comes before link(), which copies what the case has altered.
        c.change(shape);
        shape.link();
        char message[200] = "";
        // The message starts empty and must stay empty for an accepted shape. A refused one has to
        // give the whole sentence, file name included.
        EXPECT_EQ(SBL_TObjCheckLayerAnims(&shape.layer, &shape.anim, "mod.dat", message, sizeof(message)),
                  c.sentence == nullptr);
        EXPECT_STREQ(message, c.sentence != nullptr ? c.sentence : "");
    }
}

// Starts from a layer that passes and spoils one property per case, so a refusal can be traced to
// that property. A second part checks a layer with its own TEV description.
TEST_F(SblTextureTest, CheckRefusesLayersDrawingWouldStopOn) {
    struct Case {
        const char* name;
        void (*spoil)(SBL_TObjDesc& d, SBL_ImageDesc& image);
        const char* sentence;
    };
    // Colour blending has kinds 0 to 8, as BlendingKindsWireTheLayersStage lists them, so 9 is the
    // first unknown one. Format 8 is a palette format, and the layer under test has no palette.
    const Case cases[] = {
        {"fine", [](SBL_TObjDesc&, SBL_ImageDesc&) {}, nullptr},
        {"no image", [](SBL_TObjDesc& d, SBL_ImageDesc&) { d.imagedesc = nullptr; }, "without an image"},
        {"format 7", [](SBL_TObjDesc&, SBL_ImageDesc& i) { i.format = 7; }, "unknown image format"},
        {"palette missing", [](SBL_TObjDesc&, SBL_ImageDesc& i) { i.format = 8; }, "no palette"},
        {"no repeats", [](SBL_TObjDesc& d, SBL_ImageDesc&) { d.repeat_t = 0; }, "repeats its image 0 times"},
        {"colour kind 9", [](SBL_TObjDesc& d, SBL_ImageDesc&) { d.blend_flags = 9u << 16; }, "unknown colour blending"},
        {"alpha bit 23", [](SBL_TObjDesc& d, SBL_ImageDesc&) { d.blend_flags = 0x800000; }, "unknown alpha blending"},
    };
    for (const Case& c : cases) {
        SBL_ImageDesc image{kTexels, 8, 8, 6, 0, 0, 0};
        SBL_TObjDesc d{nullptr, nullptr, 0, 4, {}, {1, 1, 1}, {}, 0, 0, 1, 1, 0, 1.0f, 1, &image, nullptr, nullptr, nullptr};
        c.spoil(d, image);
        char message[200] = "";
        const bool ok = SBL_TObjCheckDesc(&d, "mod.dat", message, sizeof(message));
        EXPECT_EQ(ok, c.sentence == nullptr) << c.name;
        if (c.sentence != nullptr) {
            EXPECT_NE(std::string(message).find("mod.dat holds a texture layer"), std::string::npos) << message;
            EXPECT_NE(std::string(message).find(c.sentence), std::string::npos) << message;
        }
    }
    SBL_ImageDesc image{kTexels, 8, 8, 6, 0, 0, 0};
    SBL_TObjTevDesc tev{};
    // This bit switches on the colour part of the description; 0x80000000 would switch on the
    // alpha part.
    tev.active = 0x40000000u;
    tev.color_a = tev.color_b = tev.color_c = 15;
    tev.color_d = 8;
    // Colour kind 1 feeds the layer's result to input b of the blending stage. The inputs a to c
    // accept a stage's colour only when it is clamped, so the same description passes once
    // color_clamp is set.
    SBL_TObjDesc d{nullptr, nullptr, 0, 4, {}, {1, 1, 1}, {}, 0, 0, 1, 1, 1u << 16, 1.0f, 1, &image, nullptr, nullptr, &tev};
    char message[200];
    EXPECT_FALSE(SBL_TObjCheckDesc(&d, "mod.dat", message, sizeof(message)));  // unclamped, blended by texture alpha
    tev.color_clamp = 1;
    EXPECT_TRUE(SBL_TObjCheckDesc(&d, "mod.dat", message, sizeof(message))) << message;
    // 77 is no input code, so the clamped description is refused again.
    tev.color_b = 77;
    EXPECT_FALSE(SBL_TObjCheckDesc(&d, "mod.dat", message, sizeof(message)));
}

}  // namespace

namespace {

// Runs make_texp twice on one layer, as for a layer that takes part in two lighting steps. Its
// third argument tells which steps have already been applied.
TEST_F(SblTextureTest, ALayerAppliedTwiceBlendsAlphaOnlyOnce) {
    // Light map bits 0x10 and 0x80: blended into the diffuse colour, then again after lighting.
    SBL_TObj* t = chain({TOBJ_LIGHTMAP_DIFFUSE | TOBJ_LIGHTMAP_EXT | 4u << TOBJ_COLORMAP_SHIFT | 3u << TOBJ_ALPHAMAP_SHIFT});
    SBL_TExp* list = nullptr;
    SBL_TExp* base = SBL_TExpNewTev(&list);
    SBL_TExpSetColorOp(base, 0, 0, 0, true);
    SBL_TExpSetAlphaOp(base, 0, 0, 0, true);
    SBL_TExp* colour = base;
    SBL_TExp* alpha = base;
    sblTObj.make_texp(t, 0x50, 0, &colour, &alpha, &list);
    EXPECT_NE(colour, base);
    EXPECT_EQ(alpha, colour);  // the first time one stage blends both
    SBL_TExp* const first_alpha = alpha;
    // The layer's bit 0x10 is part of the 0x50 passed as done, so its alpha is already blended in.
    // Blending it again would apply the texture's alpha twice; the colour moves to a new stage
    // while alpha keeps pointing at the first one.
    sblTObj.make_texp(t, 0x80, 0x50, &colour, &alpha, &list);
    EXPECT_NE(colour, first_alpha);
    EXPECT_EQ(alpha, first_alpha);
    // The stage records hold the layer's address, so they go before the layer does.
    SBL_TExpFreeList(list, SBL_TE_ALL, true);
    SBL_TObjRemove(t);
}

TEST_F(SblTextureTest, BlendingKindsWireTheLayersStage) {
    // GX arguments of the inputs a, b, c, d before the compile: the previous
    // value is the rasterised colour (10, alpha 5), the texture 8 (alpha 9 or 4),
    // zero 15 (alpha 7), and the blending constant not yet placed (255).
    struct Case {
        uint32_t kind;
        uint8_t op;
        std::vector<int> args;
    };
    // A stage computes d + (1 - c) a + c b, or subtracts the mix from d when op is 1. Kind 4, {15,
    // 8, 10, 15}, is therefore texture times previous value, kind 7 is previous value plus
    // texture, and kind 8 with op 1 is previous value minus texture.
    const Case colour_cases[] = {
        {0, 0, {15, 15, 15, 10}}, {1, 0, {10, 8, 9, 15}}, {2, 0, {10, 8, 8, 15}},
        {3, 0, {10, 8, 255, 15}}, {4, 0, {15, 8, 10, 15}}, {5, 0, {15, 15, 15, 8}},
        {6, 0, {15, 15, 15, 10}}, {7, 0, {10, 15, 15, 8}}, {8, 1, {8, 15, 15, 10}},
    };
    // Alpha has its own numbering: multiplying is kind 3 here and kind 4 for colour, and
    // subtracting is 7 against 8.
    const Case alpha_cases[] = {
        {0, 0, {7, 7, 7, 5}}, {1, 0, {5, 4, 4, 7}}, {2, 0, {5, 4, 255, 7}}, {3, 0, {7, 4, 5, 7}},
        {4, 0, {7, 7, 7, 4}}, {5, 0, {7, 7, 7, 5}}, {6, 0, {5, 7, 7, 4}},   {7, 1, {4, 7, 7, 5}},
    };
    auto stage_of = [&](uint32_t flags) {
        SBL_TObj* t = chain({flags});
        SBL_TExp* list = nullptr;
        SBL_TExp* colour = SBL_TEXP_RAS;
        SBL_TExp* alpha = SBL_TEXP_RAS;
        sblTObj.make_texp(t, TOBJ_LIGHTMAP_DIFFUSE, 0, &colour, &alpha, &list);
        EXPECT_EQ(colour, alpha);
        // The stage is copied out because freeing the list destroys the record that colour points
        // at.
        const SBL_TExpTev stage = colour->tev;
        SBL_TExpFreeList(list, SBL_TE_ALL, true);
        SBL_TObjRemove(t);
        return stage;
    };
    for (const Case& c : colour_cases) {
        const SBL_TExpTev t = stage_of(TOBJ_LIGHTMAP_DIFFUSE | c.kind << TOBJ_COLORMAP_SHIFT);
        EXPECT_EQ(t.c_op, c.op) << "colour kind " << c.kind;
        EXPECT_EQ((std::vector<int>{t.c_in[0].arg, t.c_in[1].arg, t.c_in[2].arg, t.c_in[3].arg}), c.args)
            << "colour kind " << c.kind;
    }
    for (const Case& c : alpha_cases) {
        const SBL_TExpTev t = stage_of(TOBJ_LIGHTMAP_DIFFUSE | c.kind << TOBJ_ALPHAMAP_SHIFT);
        EXPECT_EQ(t.a_op, c.op) << "alpha kind " << c.kind;
        EXPECT_EQ((std::vector<int>{t.a_in[0].arg, t.a_in[1].arg, t.a_in[2].arg, t.a_in[3].arg}), c.args)
            << "alpha kind " << c.kind;
    }
}

// Shows which inputs can take a constant directly: konst values appear as constants in the stage
// itself, while tev0 and tev1 values arrive through an extra stage.
TEST_F(SblTextureTest, ALayersOwnTevDescriptionReadsEachInputCode) {
    // Each case puts one input code in input a of the layer's own stage (the
    // others zero) and reads back what that input became. `value` is the byte
    // of the layer's copy a constant points at (konst 0-3, tev0 4-7, tev1 8-11);
    // `whole` marks a whole colour constant. Through an auxiliary stage the
    // constant sits in that stage's input d.
    struct Case {
        uint8_t code;
        uint8_t kind;  // of the input: texture, immediate, zero, constant or a stage
        int arg;       // before the compile (255 for constants and stages)
        int value;
        bool whole;
    };
    // Code 136, for example, must end at byte 11, the alpha of tev1: input a reads an auxiliary
    // stage, and input d of that stage holds the constant. Code 129 reaches byte 0, the red of
    // konst, with no stage between.
    const Case colour_cases[] = {
        {8, SBL_TE_TEX, 8, -1, false},   {9, SBL_TE_TEX, 9, -1, false},    {12, SBL_TE_IMM, 12, -1, false},
        {13, SBL_TE_IMM, 13, -1, false}, {15, SBL_TE_ZERO, 15, -1, false}, {128, SBL_TE_CNST, 255, 0, true},
        {129, SBL_TE_CNST, 255, 0, false}, {132, SBL_TE_CNST, 255, 3, false}, {133, SBL_TE_TEV, 255, 4, true},
        {134, SBL_TE_TEV, 255, 7, false}, {135, SBL_TE_TEV, 255, 8, true}, {136, SBL_TE_TEV, 255, 11, false},
    };
    const Case alpha_cases[] = {
        {4, SBL_TE_TEX, 4, -1, false},     {7, SBL_TE_ZERO, 7, -1, false},   {64, SBL_TE_CNST, 255, 0, false},
        {67, SBL_TE_CNST, 255, 3, false},  {68, SBL_TE_TEV, 255, 7, false},  {69, SBL_TE_TEV, 255, 11, false},
    };
    SBL_TObjTevDesc tev{};
    // Operation, bias and scale get different values, so that two of them swapped on the way to
    // the stage would show.
    tev.color_op = 1;
    tev.color_bias = 2;
    tev.color_scale = 3;
    tev.color_clamp = tev.alpha_clamp = 1;
    tev.alpha_op = 0;
    tev.alpha_scale = 1;
    // Colour blending kind 5 and alpha kind 4 make the layer's result what its own stage gives.
    const uint32_t flags = TOBJ_LIGHTMAP_DIFFUSE | 5u << TOBJ_COLORMAP_SHIFT | 4u << TOBJ_ALPHAMAP_SHIFT;
    auto check = [&](const Case& c, bool alpha) {
        tev.active = alpha ? 0x80000000u : 0x40000000u;
        // The code under test goes into the part being checked. All other inputs read zero, which
        // is 15 for colour and 7 for alpha.
        tev.color_a = alpha ? 15 : c.code;
        tev.color_b = tev.color_c = tev.color_d = 15;
        tev.alpha_a = alpha ? c.code : 7;
        tev.alpha_b = tev.alpha_c = tev.alpha_d = 7;
        SBL_TObj* t = chain({flags});
        // chain() clears the descriptors, so the description can be attached only after it has
        // run. The layer is then loaded a second time to pick it up.
        descs_[0].tev = &tev;
        SBL_TObjRemove(t);
        t = SBL_TObjLoadDesc(descs_.data());
        SBL_TExp* list = nullptr;
        SBL_TExp* colour = SBL_TEXP_RAS;
        SBL_TExp* alpha_exp = SBL_TEXP_RAS;
        sblTObj.make_texp(t, TOBJ_LIGHTMAP_DIFFUSE, 0, &colour, &alpha_exp, &list);
        const std::string name = std::string(alpha ? "alpha" : "colour") + " code " + std::to_string(c.code);
        // The blend stage reads the layer's own stage, in the part the description fills.
        SBL_TExp* own = alpha ? alpha_exp->tev.a_in[3].exp : colour->tev.c_in[3].exp;
        ASSERT_EQ(SBL_TExpGetType(own), SBL_TE_TEV) << name;
        EXPECT_EQ(own->tev.tex, t) << name;
        EXPECT_EQ(own->tev.chan, GX_COLOR_NULL) << name;
        if (!alpha) {
            EXPECT_EQ((std::vector<int>{own->tev.c_op, own->tev.c_bias, own->tev.c_scale, own->tev.c_clamp}),
                      (std::vector<int>{1, 2, 3, 1})) << name;
        }
        const SBL_TExpInput& in = alpha ? own->tev.a_in[0] : own->tev.c_in[0];
        EXPECT_EQ(in.type, c.kind) << name;
        EXPECT_EQ(in.arg, c.arg) << name;
        if (c.value >= 0) {
            const SBL_TExp* cnst = in.exp;
            if (c.kind == SBL_TE_TEV) {
                // An auxiliary stage of this layer that only passes the constant on.
                EXPECT_EQ(in.sel, alpha ? SBL_TE_A : SBL_TE_RGB) << name;
                EXPECT_EQ(in.exp->tev.tex, t) << name;
                const SBL_TExpInput* aux = alpha ? in.exp->tev.a_in : in.exp->tev.c_in;
                EXPECT_EQ((std::vector<int>{aux[0].type, aux[1].type, aux[2].type}),
                          (std::vector<int>{SBL_TE_ZERO, SBL_TE_ZERO, SBL_TE_ZERO})) << name;
                cnst = aux[3].exp;
            }
            ASSERT_EQ(SBL_TExpGetType(const_cast<SBL_TExp*>(cnst)), SBL_TE_CNST) << name;
            const uint8_t* bytes[12] = {&t->tev->konst.r, &t->tev->konst.g, &t->tev->konst.b, &t->tev->konst.a,
                                        &t->tev->tev0.r,  &t->tev->tev0.g,  &t->tev->tev0.b,  &t->tev->tev0.a,
                                        &t->tev->tev1.r,  &t->tev->tev1.g,  &t->tev->tev1.b,  &t->tev->tev1.a};
            // This compares addresses. The constants of the description are all zero, so equal
            // values would not tell one byte from another.
            EXPECT_EQ(cnst->cnst.val, bytes[c.value]) << name;
            EXPECT_EQ(cnst->cnst.comp, c.whole ? SBL_TE_RGB : SBL_TE_X) << name;
            EXPECT_EQ(cnst->cnst.ctype, 0) << name;  // bytes of the layer's copy
        }
        SBL_TExpFreeList(list, SBL_TE_ALL, true);
        SBL_TObjRemove(t);
    };
    for (const Case& c : colour_cases) check(c, false);
    for (const Case& c : alpha_cases) check(c, true);
    // A code outside both tables stops the build.
    tev.active = 0x40000000u;
    tev.color_a = 10;
    // descs_[0] still describes the layer of the last check() call, with the same blending flags,
    // so setting the colour part and the bad code is enough.
    descs_[0].tev = &tev;
    SBL_TObj* t = SBL_TObjLoadDesc(descs_.data());
    SBL_TExp* list = nullptr;
    SBL_TExp* colour = SBL_TEXP_RAS;
    SBL_TExp* alpha_exp = SBL_TEXP_RAS;
    SBL_EXPECT_PANIC(sblTObj.make_texp(t, TOBJ_LIGHTMAP_DIFFUSE, 0, &colour, &alpha_exp, &list),
                     "assertion \"0\" failed");
    SBL_TObjRemove(t);
}

// Follows one mixed chain from assignment through coordinate generation to the stages that bump
// and shadow layers add.
TEST_F(SblTextureTest, CoordinateGenerationAndExtraStagesByKind) {
    // A UV layer, a bump layer, a reflection layer and a run of two shadow layers.
    SBL_TObj* layers = chain({0, TOBJ_BUMP, TOBJ_COORD_REFLECTION, TOBJ_COORD_SHADOW | TOBJ_SHADOW_RUN,
                              TOBJ_COORD_SHADOW});
    EXPECT_EQ(SBL_TObjAssignResources(layers), 6u);
    SblGxLog log;
    // Maps follow the chain with the bump layer last, and the post matrix follows the map: map 1
    // gives 64 + 3 = 67. Coordinates go to the reflection layer first, then to the shadows, the UV
    // layer and the bump layer. This is why the calls, made in chain order, start at coordinate 3.
    SBL_TObjSetupTexCoordGen(layers);
    EXPECT_EQ(log.starting_with("GXSetTexCoordGen2"),
              (std::vector<std::string>{
                  "GXSetTexCoordGen2 coord 3 type 1 src 4 mtx 60 norm 0 post 64",
                  // The bump layer: its own matrix, then the bump coordinate of the first diffuse light.
                  "GXSetTexCoordGen2 coord 4 type 1 src 4 mtx 57 norm 0 post 125",
                  "GXSetTexCoordGen2 coord 5 type 2 src 16 mtx 60 norm 0 post 125",
                  "GXSetTexCoordGen2 coord 0 type 0 src 1 mtx 30 norm 1 post 67",
                  "GXSetTexCoordGen2 coord 1 type 0 src 0 mtx 0 norm 0 post 70",
                  "GXSetTexCoordGen2 coord 2 type 0 src 0 mtx 0 norm 0 post 73",
              }));
    log.clear();
    // Stages are numbered from a running counter, which has to be at zero for the stage numbers
    // expected below.
    SBL_ResetTevStages();
    SBL_TObjSetupExtraStages(layers);
    // Two embossing stages for the bump layer, then one modulation per shadow layer of the run.
    EXPECT_EQ(log.starting_with("GXSetTevOrder"),
              (std::vector<std::string>{"GXSetTevOrder stage 0 coord 4 map 4 chan 4",
                                        "GXSetTevOrder stage 1 coord 5 map 4 chan 4",
                                        "GXSetTevOrder stage 2 coord 1 map 2 chan 255",
                                        "GXSetTevOrder stage 3 coord 2 map 3 chan 255"}));
    // The bump stages add texture times rasterised colour to the previous value, with d reading 0.
    // The shadow stages multiply the previous value by the texture.
    EXPECT_EQ(log.starting_with("GXSetTevColorIn"),
              (std::vector<std::string>{"GXSetTevColorIn stage 0  a 15 b 10 c 8 d 0",
                                        "GXSetTevColorIn stage 1  a 15 b 10 c 8 d 0",
                                        "GXSetTevColorIn stage 2  a 15 b 8 c 0 d 15",
                                        "GXSetTevColorIn stage 3  a 15 b 8 c 0 d 15"}));
    // Stage 0 is left unclamped so that its sum can pass 1 before stage 1 subtracts. With a
    // previous value of 0.8 and both samples at 0.5, 1.3 - 0.5 gives 0.8 back; clamped at 1.0, it
    // would give 0.5.
    EXPECT_EQ(log.starting_with("GXSetTevColorOp"),
              (std::vector<std::string>{"GXSetTevColorOp stage 0  op 0 bias 0 scale 0 clamp 0 out 0",
                                        "GXSetTevColorOp stage 1  op 1 bias 0 scale 0 clamp 1 out 0",
                                        "GXSetTevColorOp stage 2  op 0 bias 0 scale 0 clamp 1 out 0",
                                        "GXSetTevColorOp stage 3  op 0 bias 0 scale 0 clamp 1 out 0"}));
    EXPECT_EQ(log.starting_with("GXSetTevAlphaIn stage 0"),
              (std::vector<std::string>{"GXSetTevAlphaIn stage 0  a 7 b 7 c 7 d 0"}));
    EXPECT_EQ(SBL_TevStageCount(), 4u);
    // The counter is not part of the layers and would otherwise keep its four stages after the
    // test.
    SBL_ResetTevStages();
    SBL_TObjRemoveAll(layers);
}

}  // namespace

namespace {

// The minification-filter field of a texture mode word.
uint32_t min_filter_field(uint32_t mode0) { return (mode0 >> 5) & 7; }

// Lets GX encode a filter number and returns the resulting field, so the test compares encodings
// without spelling them out.
uint32_t field_of_filter(uint32_t filter) {
    GXTexObj obj;
    GXSetupTexObj(&obj, kTexels, 8, 8, 6, 0, 0, 1);
    GXSetupTexObjLod(&obj, filter, 1, 0, 0, 0, 0, 0, 0);
    return min_filter_field(obj.mode0);
}

TEST_F(SblTextureTest, MinificationFilterFollowsMipmapsAndPalettes) {
    struct Case {
        uint32_t format;
        uint32_t mipmap;
        uint32_t filter;
    };
    // Without mipmaps only the lowest bit of the filter stays; palette images
    // take the third filter in place of the fifth.
    const Case cases[] = {{6, 0, 1}, {6, 1, 5}, {9, 1, 3}, {9, 0, 1}};
    // If two of these filters shared an encoding, the comparisons below would pass without proving
    // anything.
    ASSERT_NE(field_of_filter(1), field_of_filter(5));
    ASSERT_NE(field_of_filter(3), field_of_filter(5));
    SBL_TexLODDesc lod{5, 0.0f, 0, 0, 0};
    const SBL_TlutDesc palette{kPalette, 0, 0, 16};
    // The layer asks for filter 5 in all cases. Without mipmaps 5 & 1 leaves 1, with them an
    // ordinary image keeps 5, and the palette image of format 9 drops to 3.
    for (const Case& c : cases) {
        SBL_TObj* t = chain({0}, c.format);
        t->imagedesc->mipmap = c.mipmap;
        t->lod = &lod;
        if (c.format == 9) t->tlutdesc = SBL_TObjDupTlutDesc(&palette);
        SBL_TObjSetup(t);
        EXPECT_EQ(min_filter_field(platform::gx::state().map_mode[0]), field_of_filter(c.filter))
            << "format " << c.format << " mipmap " << c.mipmap;
        SBL_TObjRemove(t);
    }
}

// A shadow layer's matrix is built from the camera's inverse view through the SDK
// layer's hook: the free camera's view when one is given, and the load is noted.
std::vector<float> g_noted;
// Copies the matrix, as the pointer need not stay valid after the call. The twelve values are
// three rows of four.
void note(const float m[12]) { g_noted.assign(m, m + 12); }
const float kFreeInverseView[3][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}};
int free_camera(float out[3][4]) {
    std::memcpy(out, kFreeInverseView, sizeof kFreeInverseView);
    return 1;
}

TEST_F(SblTextureTest, AShadowLayerIsBuiltFromTheHookedCameraViewAndNoted) {
    platform::gx::set_post_tex_mtx_sink(note);
    SBL_TObj* t = chain({TOBJ_COORD_SHADOW});
    // The load needs the matrix number, and the assignment sets it: the first map gives 64, which
    // the log check expects.
    SBL_TObjAssignResources(t);
    for (bool free : {false, true}) {
        SCOPED_TRACE(free ? "free camera" : "no camera");
        platform::gx::set_free_camera_inverse_view(free ? free_camera : nullptr);
        // Emptied on each pass, so that twelve values afterwards prove this pass reached the sink.
        g_noted.clear();
        SblGxLog log;
        SBL_TObjSetupMtx(t);
        ASSERT_EQ(g_noted.size(), 12u);
        // The layer's own matrix is the identity: the load is the inverse view itself.
        const float translation[3] = {free ? 5.0f : 0.0f, free ? 6.0f : 0.0f, free ? 7.0f : 0.0f};
        // Index 4 * r + 3 is the last column of row r, the translation: 5, 6 and 7 with the free
        // camera and zeros without it.
        for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(g_noted[4 * r + 3], translation[r]) << r;
        EXPECT_EQ(log.starting_with("GXLoadTexMtxImm id 64 3x4").size(), 1u);
    }
    // Both hooks outlive the layer, so they are cleared to keep later tests from calling into
    // these functions.
    platform::gx::set_free_camera_inverse_view(nullptr);
    platform::gx::set_post_tex_mtx_sink(nullptr);
    SBL_TObjRemove(t);
}

}  // namespace
