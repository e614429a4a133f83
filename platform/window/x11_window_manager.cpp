/*
 * Asks the X server about its window manager and mends what one leaves on a window, by reading and
 * writing window properties and the window tree. Each function first looks up its Xlib calls by
 * name through xlib<>, whose cast checks nothing, so the aliases below must match Xlib's own
 * signatures. Where a call, the display or the window is lacking, it backs out before any request.
 * Nothing is kept between calls; x11_move_window relies on x11_framed to decide whether frame
 * extents count.
 */
#include "platform/window/x11_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/window/x11_library.h"

namespace platform::window {
namespace {

using InternAtom = Atom (*)(Display*, const char*, Bool);
using DefaultRoot = Window (*)(Display*);
using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                  unsigned long*, unsigned char**);
using QueryTree = Status (*)(Display*, Window, Window*, Window*, Window**, unsigned int*);
using Free = int (*)(void*);
using DeleteProperty = int (*)(Display*, Window, Atom);
using ChangeProperty = int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
using Sync = int (*)(Display*, Bool);
using MoveWindow = int (*)(Display*, Window, int, int);
using Flush = int (*)(Display*);

}  // namespace

bool x11_without_window_manager(void* display) {
    auto intern = xlib<InternAtom>("XInternAtom");
    auto root_of = xlib<DefaultRoot>("XDefaultRootWindow");
    auto get_property = xlib<GetWindowProperty>("XGetWindowProperty");
    auto query_tree = xlib<QueryTree>("XQueryTree");
    auto free = xlib<Free>("XFree");
    if (display == nullptr || intern == nullptr || root_of == nullptr || get_property == nullptr ||
        query_tree == nullptr || free == nullptr)
        return false;
    auto* x = static_cast<Display*>(display);
    const Window root = root_of(x);
    // True asks for the atom only if it exists: the question creates nothing on the server, and 0
    // comes back when no client ever interned the name.
    const Atom check = intern(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return true;  // no manager ever named itself on this server
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (get_property(x, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
        data != nullptr) {
        // A property of another type also returns Success, but with no items, so type, format and
        // count are checked before the read. Xlib hands format 32 items over as C longs, the size
        // of a Window, even where a long has 64 bits.
        if (type == XA_WINDOW && format == 32 && count == 1) named = *reinterpret_cast<Window*>(data);
        free(data);
    }
    if (named == 0) return true;
    // A manager that ended leaves its root property behind: its check window is gone
    // from the root's children. Asked that way, a window that is gone raises no X error.
    Window root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned int child_count = 0;
    // A failed query proves nothing about a manager, so it gives the same false as a question that
    // could not be asked.
    if (query_tree(x, root, &root_back, &parent, &children, &child_count) == 0) return false;
    bool present = false;
    for (unsigned int i = 0; i < child_count && !present; ++i) present = children[i] == named;
    if (children != nullptr) free(children);
    return !present;
}

bool x11_framed(void* display, uint64_t window) {
    auto query_tree = xlib<QueryTree>("XQueryTree");
    auto free = xlib<Free>("XFree");
    if (display == nullptr || window == 0 || query_tree == nullptr || free == nullptr) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (query_tree(static_cast<Display*>(display), static_cast<Window>(window), &root, &parent, &children, &count) == 0)
        return false;
    // Only the parent matters here, but Xlib allocates the child list all the same and the caller
    // must free it.
    if (children != nullptr) free(children);
    return parent != 0 && parent != root;
}

void x11_move_window(void* display, uint64_t window, int x, int y) {
    auto intern = xlib<InternAtom>("XInternAtom");
    auto get_property = xlib<GetWindowProperty>("XGetWindowProperty");
    auto move = xlib<MoveWindow>("XMoveWindow");
    auto flush = xlib<Flush>("XFlush");
    auto free = xlib<Free>("XFree");
    if (display == nullptr || window == 0 || intern == nullptr || get_property == nullptr || move == nullptr ||
        flush == nullptr || free == nullptr)
        return;
    auto* d = static_cast<Display*>(display);
    const Window w = static_cast<Window>(window);
    long left = 0, top = 0;
    // An unframed window keeps offsets of 0, so extents left behind by a manager that ended cannot
    // shift it.
    if (x11_framed(display, window)) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, rest = 0;
        unsigned char* data = nullptr;
        if (get_property(d, w, intern(d, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &rest, &data) == Success &&
            data != nullptr) {
            if (type == XA_CARDINAL && format == 32 && count == 4) {
                const long* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
                left = extents[0];
                top = extents[2];
            }
            free(data);
        }
    }
    // With extents 4, 4, 24, 4 and a target of (100, 50), the move asks for (96, 26): the frame's
    // corner goes there and the drawing area lands on the target.
    move(d, w, x - static_cast<int>(left), y - static_cast<int>(top));
    // The move is only queued in Xlib's buffer until this sends it; no answer is awaited.
    flush(d);
}

void x11_forget_window_manager(void* display, uint64_t window) {
    auto intern = xlib<InternAtom>("XInternAtom");
    auto delete_property = xlib<DeleteProperty>("XDeleteProperty");
    auto change_property = xlib<ChangeProperty>("XChangeProperty");
    auto sync = xlib<Sync>("XSync");
    if (display == nullptr || window == 0 || intern == nullptr || delete_property == nullptr ||
        change_property == nullptr || sync == nullptr)
        return;
    auto* x = static_cast<Display*>(display);
    const Window w = static_cast<Window>(window);
    delete_property(x, w, intern(x, "_NET_WM_STATE", False));
    // Zeros rather than none: SDL keeps the extents it had when the property goes.
    const long no_frame[4] = {0, 0, 0, 0};
    // Format 32 data must be an array of longs, whatever their size, and the 4 counts items, not
    // bytes.
    change_property(x, w, intern(x, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(no_frame), 4);
    // False leaves the events that arrive meanwhile in the queue, where SDL still finds them.
    sync(x, False);
}

}  // namespace platform::window
