#pragma once
// The archive form of every structure the translator converts: one type
// descriptor per structure, with the count, size and selector rules it calls
// back. Constant data; the self-check may run on any thread.
#include <cstdint>

#include "port/core/src/gamedata/sbl_archive.h"

constexpr int32_t kSblTypeCount = 56;

extern const SblTypeDesc kSceneData;
extern const SblTypeDesc kTplPalette;
extern const SblTypeDesc kSBL_Joint;
extern const SblTypeDesc kSBL_Spline;
extern const SblTypeDesc kSBL_RObjDesc;
extern const SblTypeDesc* const kSblTypes[kSblTypeCount];

uint32_t gx_tex_buffer_size(uint16_t width, uint16_t height, uint32_t format, uint8_t mipmapped, uint8_t levels);
// Answers the number of fields that end past their structure.
int32_t archive_selfcheck(const SblTypeDesc* const* types, int32_t count, int verbose);
