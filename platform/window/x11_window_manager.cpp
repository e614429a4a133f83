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
    const Atom check = intern(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return true;  // no manager ever named itself on this server
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (get_property(x, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
        data != nullptr) {
        if (type == XA_WINDOW && format == 32 && count == 1) named = *reinterpret_cast<Window*>(data);
        free(data);
    }
    if (named == 0) return true;
    // A manager that ended leaves its root property behind: its check window is gone
    // from the root's children. Asked that way, a window that is gone raises no X error.
    Window root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned int child_count = 0;
    if (query_tree(x, root, &root_back, &parent, &children, &child_count) == 0) return false;
    bool present = false;
    for (unsigned int i = 0; i < child_count && !present; ++i) present = children[i] == named;
    if (children != nullptr) free(children);
    return !present;
}

}  // namespace platform::window
