#pragma once
// The scene stack as the scenes see it: the scene types, the current, top and
// last scenes, and the push, replace and pop requests, each carried out by the
// scene machine behind a 60-retrace fade. Main thread only.
#include <cstdint>

enum SceneType : int32_t {
    kScenePreview = 0, kSceneTeam = 1, kSceneChallenge = 2, kSceneBattle = 3, kSceneHub = 5, kSceneMap = 6,
    kSceneTitle = 8, kSceneMovie = 10, kSceneDebugMenu = -1,
};

constexpr int32_t kSceneChangeFadeLength = 60;
constexpr int32_t kSceneFirstChangeFrames = 60;

// which > 0: the top of the stack; 0: the current scene; below 0: the scene left last.
int32_t scene_get(int32_t which);
// Requests; each answers 1 when taken, 0 when refused.
int scene_push(int32_t scene, int32_t keep);
int scene_replace(int32_t scene, int32_t keep);
int scene_pop();
// A scene byte of the stack read as signed (255, the debug menu, is -1).
int32_t scene_signed_byte(uint8_t byte);
