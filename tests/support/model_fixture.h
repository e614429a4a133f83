#pragma once
// Scene archives built in code for the model layer's tests, and a small disc
// that holds them where the game looks for models. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

class SblArchiveWriter;

// Ends an archive being written with its scene: one model set, `set`, published as
// "scene_data".
void add_scene_data(SblArchiveWriter& w, uint32_t set);

// A scene archive: one model set whose top joint has two children (at x = 1 and
// at y = 2), and `anims` animations, animation j moving the first child's x
// from 1 + 20j to 11 + 20j over ten frames and ending at frame frames * (j + 1). `frames` 0 leaves
// the animation list empty. `with_shape` gives the first child a display object:
// a lit material and a quad from -1 to 1 drawn in the opaque pass.
std::vector<uint8_t> model_scene_archive(float frames = 10.0f, int32_t anims = 1, bool with_shape = false);
// model_scene_archive(10, 1, true) whose animation 0 also moves the quad's
// material: its diffuse red goes from 0 to 1 over the ten frames.
std::vector<uint8_t> model_material_anim_archive();
// A scene archive of one joint whose quad, from -1 to 1 in x and y, shows `colour`
// unlit in the opaque pass: a prop or scenery piece that stands out on a screenshot.
std::vector<uint8_t> model_flat_quad_archive(const uint8_t colour[4]);

// A scene archive of two model sets of one joint each, `props` naming it a props group.
// Animation 0 of the first set moves its joint's x from 1 to 11 over ten frames; its
// animation tree also has a sibling, which moves x from 101 to 111. Animation 0 of the
// second set moves x from 51 to 61.
std::vector<uint8_t> model_props_archive(bool props);

// Memory for the model layer: the library started, the game arena reserved.
void model_test_memory();
// model_test_memory, with the model and light slots of earlier tests forgotten (their
// objects lived in the memory just made anew) and the game's start-up lights set.
void model_test_memory_anew();

// Writes a disc with the given files into `path` and opens it with the DVD layer.
bool model_test_disc(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);
