#pragma once
// Console addresses inside a main.dol image, through its section records.
// Any thread (reads only).
#include <cstddef>
#include <cstdint>

// A pointer to length bytes at a console address, when one section holds all of
// them inside the image; null otherwise (also for a truncated image).
const uint8_t* dol_address_to_pointer(const uint8_t* image, size_t size, uint32_t address, size_t length);
