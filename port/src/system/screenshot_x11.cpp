// X11 is kept to this file: its headers define names (None, Status, Bool) that
// clash with the rest of the program.
#include "port/src/system/screenshot_x11.h"

#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>

#include "port/src/system/screenshot.h"

namespace {

// The last error code the handler below noted, 0 for none. Xlib passes a handler no pointer of the
// caller's, so the code has to travel through a global.
int g_x_error = 0;

int record_x_error(Display*, XErrorEvent* event) {
    g_x_error = event->error_code;
    return 0;
}

// Where one colour sits in a pixel: its bits, how far to shift them down, and the greatest value
// they then hold.
struct Channel {
    unsigned long mask;
    int shift;
    unsigned long max;
};

// Mask 0xF800 gives shift 11 and max 31. An empty mask keeps max 0, which channel_value reads as a
// colour that is absent.
Channel channel_of(unsigned long mask) {
    Channel c{mask, 0, 0};
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    return c;
}

uint8_t channel_value(unsigned long pixel, const Channel& c) {
    if (c.max == 0) return 0;
    unsigned long v = (pixel & c.mask) >> c.shift;
    // Stretches narrower or wider channels to 0..255: with max 31, 31 becomes 255 and 16 becomes
    // 131.
    return static_cast<uint8_t>(c.max == 255 ? v : v * 255 / c.max);
}

}  // namespace

// Reads the window's pixels from the X server as RGBA, rows top to bottom. The outputs are written
// only once the image is in hand, so a false return leaves them as they were.
bool x11_capture_window(SDL_Window* window, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height) {
    if (window == nullptr) return false;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) return false;
    SDL_PropertiesID props = SDL_GetWindowProperties(window);
    auto* display =
        static_cast<Display*>(SDL_GetPointerProperty(props, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
    auto xwindow = static_cast<Window>(SDL_GetNumberProperty(props, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
    // Both properties fall back to empty defaults when SDL does not run the window on X11.
    if (display == nullptr || xwindow == 0) return false;

    // A window that went away or is unmapped makes the server answer with an
    // error, which must not reach the default handler (it ends the process).
    XSync(display, False);
    // Cleared after the sync, which has already delivered errors of earlier requests to the
    // previous handler.
    g_x_error = 0;
    XErrorHandler previous = XSetErrorHandler(record_x_error);
    XWindowAttributes attributes{};
    XImage* image = nullptr;
    bool viewable = XGetWindowAttributes(display, xwindow, &attributes) != 0 && attributes.map_state == IsViewable &&
                    attributes.width > kScreenshotMinSide && attributes.height > kScreenshotMinSide;
    if (viewable)
        image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // Brings in errors still on their way while record_x_error is installed; only then may the
    // previous handler return.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (image == nullptr || g_x_error != 0) {
        // An image can exist although an error was noted, and it still has to be freed.
        if (image != nullptr) XDestroyImage(image);
        return false;
    }

    width = attributes.width;
    height = attributes.height;
    const Channel red = channel_of(image->red_mask);
    const Channel green = channel_of(image->green_mask);
    const Channel blue = channel_of(image->blue_mask);
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* out = rgba.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, out += 4) {
            unsigned long pixel = XGetPixel(image, x, y);
            out[0] = channel_value(pixel, red);
            out[1] = channel_value(pixel, green);
            out[2] = channel_value(pixel, blue);
            // The window's pixels count as opaque, whatever their spare bits hold.
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return true;
}
