// Takes the keyboard, the pointer or both from every other client for a
// while, as a lock screen or a global hotkey tool does, or the input focus,
// as another window does:
//   grab_input keyboard|pointer|both|focus SECONDS
// Key and button events go to this program while it holds them (it reads
// none); the window that had the focus keeps it, and sees only the focus
// changes that a grab makes. With "focus" a small window of this program's
// own takes the input focus, and gives it back to the window that had it
// at the end. Prints "grabbed" once it holds what it asked for, "released"
// once it has let go, and ends with 0; with 1 when the grab cannot be had
// within 2 s (another client holds it), 2 on bad arguments.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool grab(Display* display, Window root, bool keyboard, bool pointer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool haveKeyboard = !keyboard, havePointer = !pointer;
    while (!(haveKeyboard && havePointer)) {
        if (!haveKeyboard)
            haveKeyboard =
                XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!havePointer)
            havePointer = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                       GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        if (haveKeyboard && havePointer) break;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XSync(display, False);
    return true;
}

// A window of our own takes the input focus; `previous` gets the window
// that had it.
Window takeFocus(Display* display, Window root, Window& previous, int& previousRevert) {
    XGetInputFocus(display, &previous, &previousRevert);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 64, 64, 0, 0, 0);
    XSelectInput(display, window, ExposureMask);
    XMapRaised(display, window);
    XSync(display, False);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    return window;
}

int usage() {
    std::fprintf(stderr, "usage: grab_input keyboard|pointer|both|focus SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return usage();
    const bool keyboard = std::strcmp(argv[1], "keyboard") == 0 || std::strcmp(argv[1], "both") == 0;
    const bool pointer = std::strcmp(argv[1], "pointer") == 0 || std::strcmp(argv[1], "both") == 0;
    const bool focus = std::strcmp(argv[1], "focus") == 0;
    char* end = nullptr;
    const double seconds = std::strtod(argv[2], &end);
    if (!(keyboard || pointer || focus) || end == argv[2] || *end != '\0' || !(seconds >= 0.0 && seconds <= 3600.0))
        return usage();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "grab_input: cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    if (focus) {
        // The window that had the focus may be gone by the end: nothing to give back then.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        Window previous = None;
        int previousRevert = RevertToPointerRoot;
        const Window window = takeFocus(display, root, previous, previousRevert);
        std::printf("grabbed\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        if (previous != None && previous != PointerRoot)
            XSetInputFocus(display, previous, previousRevert, CurrentTime);
        else
            XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XDestroyWindow(display, window);
        XSync(display, False);
        XCloseDisplay(display);
        std::printf("released\n");
        std::fflush(stdout);
        return 0;
    }
    if (!grab(display, root, keyboard, pointer)) {
        std::fprintf(stderr, "grab_input: another client holds the %s\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    std::printf("grabbed\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    if (keyboard) XUngrabKeyboard(display, CurrentTime);
    if (pointer) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
