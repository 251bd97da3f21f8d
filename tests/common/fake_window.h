// A fake back end for the window layer (GLFW 3 stands behind it in the game):
// a window that opens, keys held in a set, the keyboard as the window system
// holds it, the cursor where it was put, and events queued for the next event
// poll. Tests derive from it and override what they watch or steer.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "platform/window/window_internal.h"

class FakeWindowBackend : public glfw2::detail::Backend {
public:
    bool init() override { return true; }
    void terminate() override {}
    bool openWindow(const glfw2::detail::WindowRequest&) override { return true; }
    void setTitle(const char*) override {}
    bool closeRequested() override { return false; }
    void swapBuffers() override { ++swaps; }
    // Runs the events queued so far; those they queue wait for the next poll.
    void pollEvents() override {
        polling = true;
        std::vector<std::function<void()>> events;
        events.swap(queuedEvents);
        for (auto& event : events) event();
        polling = false;
    }
    bool keyDown(int glfw3Key) override { return keysDown.count(glfw3Key) != 0; }
    bool systemKeysDown(glfw2::detail::KeyLatch::KeySet& down) override {
        ++systemReads;
        if (!systemKnown) return false;
        down.reset();
        for (int key : systemKeys ? *systemKeys : keysDown)
            if (key >= 0 && key <= glfw2::detail::KeyLatch::lastGlfw3Key) down.set(key);
        return true;
    }
    void windowSize(int& w, int& h) override {
        w = width;
        h = height;
    }
    void cursorPosition(double& x, double& y) override {
        x = cursorX;
        y = cursorY;
    }
    void setCursorPosition(double x, double y) override {
        cursorX = x;
        cursorY = y;
    }
    void setCursorHidden(bool) override {}
    void* procAddress(const char*) override { return nullptr; }

    int swaps = 0;
    bool polling = false;  // inside pollEvents
    std::vector<std::function<void()>> queuedEvents;
    std::set<int> keysDown;  // GLFW 3 codes
    // The keyboard as the window system holds it (the X server's keymap),
    // GLFW 3 codes. Unset, it agrees with keysDown; a release that went to
    // another program that held the keyboard shows here and not there.
    std::optional<std::set<int>> systemKeys;
    bool systemKnown = true;  // false: the window system cannot say
    int systemReads = 0;      // queries of it so far
    int width = 0, height = 0;
    double cursorX = 0, cursorY = 0;
};
