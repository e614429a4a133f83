/*
 * Turns the script text into a list of timed events and plays them tick by tick as one pad image
 * for port 0 plus mouse injections. input_script_parse splits the text at commas, parse_item reads
 * an item's frame and hold and passes its inputs to parse_input, and the finished event goes into
 * g_events. input_script_play_frame walks the whole list on each tick, so events may overlap and
 * need no sorting. Mouse presses and releases happen on one exact tick each, so the ticks must be
 * played without gaps.
 */
#include "port/src/input/input_script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/input/pad.h"
#include "port/src/input/input.h"
#include "port/src/input/input_pad_clamp.h"
#include "port/src/input/mouse_play.h"

namespace {

constexpr size_t kMaxItemChars = 127;
constexpr size_t kMaxNameChars = 15;
constexpr size_t kMaxEvents = 1024;
constexpr int kDefaultHoldFrames = 4;

struct ButtonName {
    const char* name;
    uint16_t mask;
};

constexpr ButtonName kButtons[] = {
    {"A", 0x0100}, {"B", 0x0200},     {"X", 0x0400},  {"Y", 0x0800},    {"Z", 0x0010},    {"L", 0x0040},
    {"R", 0x0020}, {"START", 0x1000}, {"UP", 0x0008}, {"DOWN", 0x0004}, {"LEFT", 0x0001}, {"RIGHT", 0x0002},
};

std::vector<InputScriptEvent> g_events;

long limited(long value, long low, long high) {
    return value < low ? low : (value > high ? high : value);
}

// The failures are kept apart because parse_item words a different error for a negative, an
// oversized and an unreadable number.
enum class NumberStatus { ok, negative, too_large, bad };
struct NumberRead {
    NumberStatus status;
    long long value;
};

// A decimal frame number of 0..INT32_MAX: digits only (leading blanks and a '+'
// allowed, as strtol reads them), never a silent 0 for text nor a wrapped value.
NumberRead read_number(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return {NumberStatus::bad, 0};
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Testing after each digit keeps the sum far below the range of long long, however long
        // the text is: 2147483648 is refused at its tenth digit.
        if (value > INT32_MAX) return {negative ? NumberStatus::negative : NumberStatus::too_large, 0};
    }
    if (*p != '\0') return {NumberStatus::bad, 0};
    // "-0" passes as 0, because only a nonzero value counts as negative.
    if (negative && value != 0) return {NumberStatus::negative, -value};
    return {NumberStatus::ok, value};
}

// One input of an item; false with the message written.
bool parse_input(const std::string& input, InputScriptEvent& e, char* error, size_t size) {
    size_t eq = input.find('=');
    // Without a '=' the position is npos, and substr then takes the whole input as the name.
    std::string name = input.substr(0, eq);
    if (name.empty() || name.size() > kMaxNameChars) {
        std::snprintf(error, size, "input script: bad input \"%s\"", input.c_str());
        return false;
    }
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (eq == std::string::npos) {
        for (const auto& b : kButtons)
            if (name == b.name) {
                e.buttons = static_cast<uint16_t>(e.buttons | b.mask);
                return true;
            }
        if (name.size() == 2 && name[0] == 'M' && name[1] >= '1' && name[1] <= '5') {
            // M1 to M5 become bits 0 to 4, so M3 sets the value 4.
            e.mouse_buttons |= 1 << (name[1] - '1');
            return true;
        }
        std::snprintf(error, size, "input script: unknown button \"%s\"", input.c_str());
        return false;
    }
    // Values outside an input's range are pulled to its limit, not refused: LX=200 becomes 127 and
    // TL=-5 becomes 0.
    long value = std::strtol(input.c_str() + eq + 1, nullptr, 10);
    if (name == "LX") e.stick_x = static_cast<int8_t>(limited(value, -127, 127));
    else if (name == "LY") e.stick_y = static_cast<int8_t>(limited(value, -127, 127));
    else if (name == "CX") e.cstick_x = static_cast<int8_t>(limited(value, -127, 127));
    else if (name == "CY") e.cstick_y = static_cast<int8_t>(limited(value, -127, 127));
    else if (name == "TL") e.trigger_l = static_cast<uint8_t>(limited(value, 0, 255));
    else if (name == "TR") e.trigger_r = static_cast<uint8_t>(limited(value, 0, 255));
    else if (name == "MX") e.mx = static_cast<int32_t>(limited(value, 0, 1000)), e.mx_given = 1;
    else if (name == "MY") e.my = static_cast<int32_t>(limited(value, 0, 1000)), e.my_given = 1;
    else if (name == "MW") e.wheel = static_cast<int32_t>(limited(value, -20, 20));
    else {
        std::snprintf(error, size, "input script: unknown analog input \"%s\"", input.c_str());
        return false;
    }
    return true;
}

bool parse_item(const std::string& item, char* error, size_t size) {
    size_t colon = item.find(':');
    if (colon == std::string::npos) {
        std::snprintf(error, size, "input script: expected FRAME:INPUTS in \"%s\"", item.c_str());
        return false;
    }
    std::string head = item.substr(0, colon);
    const NumberRead frame = read_number(head);
    if (frame.status == NumberStatus::negative) {
        std::snprintf(error, size, "input script: negative frame in \"%s\"", head.c_str());
        return false;
    }
    if (frame.status != NumberStatus::ok) {
        std::snprintf(error, size, "input script: FRAME is not a number from 0 to %d in \"%s\"", INT32_MAX,
                      item.c_str());
        return false;
    }
    std::string rest = item.substr(colon + 1);
    long long hold = kDefaultHoldFrames;
    size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        const NumberRead read = read_number(rest.substr(slash + 1));
        // Cuts the hold off, so "A+LX=50/6" leaves "A+LX=50" for the input loop below.
        rest.resize(slash);
        // A HOLD that is no number holds no frame: it is refused as a hold of 0.
        if (read.status == NumberStatus::negative || read.status == NumberStatus::bad ||
            (read.status == NumberStatus::ok && read.value == 0)) {
            std::snprintf(error, size, "input script: hold must be at least one frame in \"%s\"", head.c_str());
            return false;
        }
        // The one status left here is a number above INT32_MAX.
        if (read.status != NumberStatus::ok) {
            std::snprintf(error, size, "input script: HOLD is not a number from 1 to %d in \"%s\"", INT32_MAX,
                          item.c_str());
            return false;
        }
        hold = read.value;
    }
    // Both numbers fit in 31 bits, so the long long sum cannot wrap, and the check lets end_frame
    // fit its int32_t. Frame 2147483640 with a hold of 7 passes; a hold of 8 is refused.
    if (frame.value + hold > INT32_MAX) {
        std::snprintf(error, size, "input script: the event ends after frame %d in \"%s\"", INT32_MAX, item.c_str());
        return false;
    }
    InputScriptEvent e{};
    size_t start = 0;
    // With "A+B" the pieces start at 0 and 2, then start becomes 4 and the loop ends. A trailing
    // or doubled '+' gives an empty piece, which is skipped.
    while (start <= rest.size()) {
        size_t plus = rest.find('+', start);
        if (plus == std::string::npos) plus = rest.size();
        std::string input = rest.substr(start, plus - start);
        if (!input.empty() && !parse_input(input, e, error, size)) return false;
        start = plus + 1;
    }
    // Playing moves the pointer only when both coordinates were given, so half a pair is refused
    // here.
    if (e.mx_given != e.my_given) {
        std::snprintf(error, size, "input script: MX and MY go together in \"%s\"", head.c_str());
        return false;
    }
    if (g_events.size() >= kMaxEvents) {
        std::snprintf(error, size, "input script: too many events (limit %s)", "1024");
        return false;
    }
    e.start_frame = static_cast<int32_t>(frame.value);
    e.end_frame = static_cast<int32_t>(frame.value + hold);
    g_events.push_back(e);
    return true;
}

}  // namespace

int input_script_parse(const char* text, char* error, size_t error_size) {
    char own_error[160];
    // A caller that wants no message may pass null or a size of 0; the text then goes to the local
    // buffer.
    if (!error || error_size == 0) error = own_error, error_size = sizeof own_error;
    g_events.clear();
    // A script given again starts from the player's own pad.
    if (input_has_injected_pad()) input_clear_pad_override();
    const char* p = text ? text : "";
    while (*p) {
        const char* end = std::strchr(p, ',');
        size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (len > kMaxItemChars) {
            std::snprintf(error, error_size, "input script: item too long: \"%s\"", p);
            return -1;
        }
        // Empty items are skipped, so a doubled or trailing comma is accepted.
        if (len > 0 && !parse_item(std::string(p, len), error, error_size)) return -1;
        p += len;
        if (*p == ',') ++p;
    }
    return 0;
}

int input_script_event_count() {
    return static_cast<int>(g_events.size());
}

const std::vector<InputScriptEvent>& input_script_events() {
    return g_events;
}

void input_script_play_frame(int32_t n) {
    input_refresh_bindings();
    // Without events no override is set and port 0 stays with the player; the bindings above are
    // refreshed either way.
    if (g_events.empty()) return;
    PadStatus image{};
    for (const InputScriptEvent& e : g_events) {
        if (n == e.start_frame) {
            if (e.mx_given && e.my_given) mouse_inject_move_permille(e.mx, e.my);
            if (e.wheel != 0) mouse_inject_wheel(static_cast<float>(e.wheel));
            for (int b = 1; b <= kMouseButtons; ++b)
                if (e.mouse_buttons & (1 << (b - 1))) mouse_inject_button(b, 1);
        }
        // An event at frame 10 with a hold of 4 is active on ticks 10 to 13 and releases its mouse
        // buttons on tick 14.
        if (n == e.end_frame) {
            for (int b = 1; b <= kMouseButtons; ++b)
                if (e.mouse_buttons & (1 << (b - 1))) mouse_inject_button(b, 0);
        }
        if (n < e.start_frame || n >= e.end_frame) continue;
        // Each event sets only what it names: a value of 0 leaves another event's.
        image.buttons = static_cast<uint16_t>(image.buttons | e.buttons);
        // Buttons of overlapping events add up, while for a stick or trigger the later event in
        // the list wins.
        if (e.stick_x != 0) image.stick_x = e.stick_x;
        if (e.stick_y != 0) image.stick_y = e.stick_y;
        if (e.cstick_x != 0) image.cstick_x = e.cstick_x;
        if (e.cstick_y != 0) image.cstick_y = e.cstick_y;
        if (e.trigger_l != 0) image.trigger_l = e.trigger_l;
        if (e.trigger_r != 0) image.trigger_r = e.trigger_r;
    }
    // Runs on ticks with no active event too: the image is then neutral, which releases what the
    // last event held.
    input_set_pad_override(image.buttons, image.stick_x, image.stick_y, image.cstick_x, image.cstick_y,
                           image.trigger_l, image.trigger_r);
}
