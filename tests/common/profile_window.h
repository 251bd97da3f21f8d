// A hidden GLFW window per context profile for tests that need a real
// context: the driver's default (compatibility) or 3.2 core.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

// Made on first use and kept for the run (creating a context costs about a
// second under Xvfb); null when GLFW or the context cannot be started. The
// title is the one the first call gives.
inline GLFWwindow* profileWindow(bool core, int size, const char* title) {
    static GLFWwindow* windows[2] = {nullptr, nullptr};
    GLFWwindow*& window = windows[core ? 1 : 0];
    if (window) return window;
    if (!glfwInit()) return nullptr;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    if (core) {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 2);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    }
    window = glfwCreateWindow(size, size, title, nullptr, nullptr);
    return window;
}

// Makes the window's context current and resolves GLEW's entry points for it,
// clearing the error that GLEW's own probe leaves in a core context. False
// without a window or when GLEW fails.
inline bool makeContextCurrentWithGlew(GLFWwindow* window) {
    if (!window) return false;
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}
