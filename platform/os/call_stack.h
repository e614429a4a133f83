#pragma once
// Names of code addresses and the calling stack, for the developer traces that
// say who drew what. The names are the dynamic symbol table's (link with
// -rdynamic to see more than the exported ones). Any thread; the printers write
// to stdout.
#include <cstddef>
#include <cstdint>

namespace platform::os {

// The symbol that holds a code address, or the address in hex (written into
// `text`) when none is known.
const char* code_symbol_name(uint64_t address, char* text, size_t size);

// Prints " <- name" for up to `count` callers, after skipping the `skip` innermost
// frames of the caller's own stack.
void print_callers(int skip, int count);

// Prints up to `count` frames of the caller's stack, one a line, innermost first.
void print_stack(int count);

}  // namespace platform::os
