// Context facts from glGetString and glGetIntegerv. A call made with no
// current context returns null or leaves its output alone and does nothing
// else, so every query starts from "unknown".
#include "platform/gl/gl_context.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>

namespace {

// glGetString gives null with no current context, and parseGlVersion turns null into 0.0, so every
// caller sees "unknown".
GlVersion contextString(GLenum name) { return parseGlVersion(reinterpret_cast<const char*>(glGetString(name))); }

}  // namespace

GlVersion parseGlVersion(const char* text) {
    GlVersion version;
    // Both numbers must be read; text with no "<major>.<minor>" start gives 0.0, as null does.
    if (text == nullptr || std::sscanf(text, "%d.%d", &version.major, &version.minor) != 2) return GlVersion{};
    return version;
}

int glVersionNumber(GlVersion version) { return version.major * 10 + version.minor; }

int glslVersionNumber(GlVersion version) {
    // A one-digit minor is in tenths, so "4.6" (minor 6) is 460, while "1.30" (minor 30) is 130.
    return version.major * 100 + (version.minor < 10 ? version.minor * 10 : version.minor);
}

int contextGlVersion() { return glVersionNumber(contextString(GL_VERSION)); }

int contextGlslVersion() { return glslVersionNumber(contextString(GL_SHADING_LANGUAGE_VERSION)); }

bool hasGlExtension(const char* name) {
    // From 3.0 the names are read one at a time with glGetStringi; older contexts give one
    // space-separated string. With no context, count stays 0 and the loop does nothing.
    if (contextGlVersion() >= 30) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (extension != nullptr && std::strcmp(extension, name) == 0) return true;
        }
        return false;
    }
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr) return false;
    size_t length = std::strlen(name);
    // A hit may sit inside a longer name, such as "GL_X" within "GL_X_Y". Only a hit bounded by a
    // space or the string's ends counts, and the search resumes one character past each hit.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        bool startsWord = at == list || at[-1] == ' ';
        bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) return true;
    }
    return false;
}

bool fixedFunctionContextCurrent() {
    const GlVersion version = contextString(GL_VERSION);
    if (version.major == 0 && version.minor == 0) return false;  // no context, or a text we cannot read
    if (version.major < 3) return true;
    // In 3.0 and 3.1 a forward-compatible flag rules out fixed function; otherwise 3.0 keeps it,
    // and 3.1 keeps it only with GL_ARB_compatibility.
    if (version.major == 3 && version.minor < 2) {
        GLint flags = 0;
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        if (flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT) return false;
        return version.minor == 0 || GLEW_ARB_compatibility;
    }
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
}
