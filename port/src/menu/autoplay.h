#pragma once
// The --autoplay controller: once per game tick it writes one "@S" state line to
// standard output and reads command lines from standard input until a PAD line
// gives pad 0 for this tick, QUIT ends the run or the input ends. Main thread only.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr size_t kAutoplayStateBytes = 8192;
inline constexpr size_t kAutoplayLineBytes = 1024;
inline constexpr uint32_t kAutoplayCrcBytes = 200968;

struct AutoplayPad {
    int32_t buttons;
    int32_t stick_x, stick_y, cstick_x, cstick_y;
    int32_t trigger_l, trigger_r;
};

// The pad of the text after "PAD": button words and LX= LY= CX= CY= TL= TR= axes.
AutoplayPad autoplay_parse_pad(const char* text);
// Formats into the free part of buf (from *cursor), never past its last byte.
void autoplay_append(char* buf, size_t size, size_t* cursor, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// One command line; answers 1 when the tick's reading stops (PAD or QUIT).
void autoplay_vappend(char* buf, size_t size, size_t* cursor, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
int autoplay_command(const char* line);
enum class AutoplayRead { end, line, too_long };
// One command line of at most kAutoplayLineBytes - 1 characters; a longer one is
// read to its line end and answered too_long, so its remainder is never a line.
AutoplayRead autoplay_read_line(std::FILE* in, char* line, size_t size);
void autoplay_state_line(int32_t frame, char* out, size_t size);
uint32_t autoplay_state_crc();
int autoplay_precise();
