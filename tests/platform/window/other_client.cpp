/*
 * Takes the keyboard from a second X connection, as another client would: grabKeyboard opens the
 * connection once and retries the grab on the root window for up to two seconds, and
 * releaseKeyboard ungrabs and closes it, doing nothing when none is open.
 */
#include "other_client.h"

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace other_client {

namespace {
// Stays open between the two calls, since closing the connection would also end its grab.
Display* display = nullptr;
}

bool grabKeyboard() {
    if (display == nullptr) display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
           GrabSuccess) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Waits until the server has handled the grab, so another client sees it as soon as this
    // returns.
    XSync(display, False);
    return true;
}

void releaseKeyboard() {
    if (display == nullptr) return;
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    display = nullptr;
}

}  // namespace other_client
