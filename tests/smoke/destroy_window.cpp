// Destroys an X window from outside its owner, as another program on the
// same display could: destroy_window <window id>. Exit code 0 when the server
// took the request.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {
bool failed = false;
int onError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: destroy_window <window id>\n");
        return 2;
    }
    char* end = nullptr;
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    if (end == argv[1] || *end != '\0' || window == 0) {
        std::fprintf(stderr, "destroy_window: not a window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "destroy_window: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(onError);
    XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    if (failed) std::fprintf(stderr, "destroy_window: the server refused to destroy 0x%lx\n", window);
    return failed ? 1 : 0;
}
