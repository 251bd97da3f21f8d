// Off-screen render targets (sizes in renderer.h): the main light's depth
// map, six depth maps for the glow light's faces, the light-shaft colour
// target and a depth cube map (created, never used). All are created once
// at start-up and live until the context ends.
#include <GL/glew.h>

#include <cstdio>

#include "platform/gl/gl_context.h"
#include "platform/window/window.h"
#include "render/render_internal.h"
#include "render/renderer.h"

unsigned shadowTexture = 0, shadowFbo = 0, cubeShadowTexture = 0, cubeShadowFbo = 0, rayTexture = 0, rayFbo = 0;
unsigned glowShadowTexture[6] = {0, 0, 0, 0, 0, 0};
unsigned glowShadowFbo[6] = {0, 0, 0, 0, 0, 0};

namespace {

enum class Family { Core, Ext, GeometryArb, GeometryExt };

struct EntryPoint {
    const char* name;
    void** slot;  // GLEW's variable of the same name
    Family family;
    void** counterpart;  // the same operation in the other family (used when this family is missing)
};

#define QV_SLOT(variable) reinterpret_cast<void**>(&variable)

// Looked up in this order.
const EntryPoint framebufferEntryPoints[] = {
    {"glGenFramebuffers", QV_SLOT(__glewGenFramebuffers), Family::Core, QV_SLOT(__glewGenFramebuffersEXT)},
    {"glBindFramebuffer", QV_SLOT(__glewBindFramebuffer), Family::Core, QV_SLOT(__glewBindFramebufferEXT)},
    {"glGenRenderbuffers", QV_SLOT(__glewGenRenderbuffers), Family::Core, QV_SLOT(__glewGenRenderbuffersEXT)},
    {"glBindRenderbuffer", QV_SLOT(__glewBindRenderbuffer), Family::Core, QV_SLOT(__glewBindRenderbufferEXT)},
    {"glRenderbufferStorage", QV_SLOT(__glewRenderbufferStorage), Family::Core, QV_SLOT(__glewRenderbufferStorageEXT)},
    {"glFramebufferTexture2D", QV_SLOT(__glewFramebufferTexture2D), Family::Core,
     QV_SLOT(__glewFramebufferTexture2DEXT)},
    {"glCheckFramebufferStatus", QV_SLOT(__glewCheckFramebufferStatus), Family::Core,
     QV_SLOT(__glewCheckFramebufferStatusEXT)},
    {"glGenFramebuffersEXT", QV_SLOT(__glewGenFramebuffersEXT), Family::Ext, QV_SLOT(__glewGenFramebuffers)},
    {"glBindFramebufferEXT", QV_SLOT(__glewBindFramebufferEXT), Family::Ext, QV_SLOT(__glewBindFramebuffer)},
    {"glGenRenderbuffersEXT", QV_SLOT(__glewGenRenderbuffersEXT), Family::Ext, QV_SLOT(__glewGenRenderbuffers)},
    {"glBindRenderbufferEXT", QV_SLOT(__glewBindRenderbufferEXT), Family::Ext, QV_SLOT(__glewBindRenderbuffer)},
    {"glRenderbufferStorageEXT", QV_SLOT(__glewRenderbufferStorageEXT), Family::Ext,
     QV_SLOT(__glewRenderbufferStorage)},
    {"glFramebufferTexture2DEXT", QV_SLOT(__glewFramebufferTexture2DEXT), Family::Ext,
     QV_SLOT(__glewFramebufferTexture2D)},
    {"glCheckFramebufferStatusEXT", QV_SLOT(__glewCheckFramebufferStatusEXT), Family::Ext,
     QV_SLOT(__glewCheckFramebufferStatus)},
    {"glFramebufferTextureARB", QV_SLOT(__glewFramebufferTextureARB), Family::GeometryArb,
     QV_SLOT(__glewFramebufferTexture)},
    {"glFramebufferTextureEXT", QV_SLOT(__glewFramebufferTextureEXT), Family::GeometryExt,
     QV_SLOT(__glewFramebufferTexture)},
    {"glFramebufferRenderbufferEXT", QV_SLOT(__glewFramebufferRenderbufferEXT), Family::Ext,
     QV_SLOT(__glewFramebufferRenderbuffer)},
    {"glGenerateMipmapEXT", QV_SLOT(__glewGenerateMipmapEXT), Family::Ext, QV_SLOT(__glewGenerateMipmap)},
};

#undef QV_SLOT

void reportIncomplete(const char* message) {
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        std::printf("%s", message);
        std::fflush(stdout);
    }
}

// A 2-D depth map of size x size texels into textureName / framebufferName.
void createDepthTarget(unsigned& textureName, unsigned& framebufferName, int size, bool testCompleteness) {
    glGenTextures(1, &textureName);
    glBindTexture(GL_TEXTURE_2D, textureName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Clamped to the edge: GL_CLAMP is gone from core contexts.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenFramebuffersEXT(1, &framebufferName);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferName);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, textureName, 0);
    if (testCompleteness) reportIncomplete("GL_FRAMEBUFFER_COMPLETE_EXT failed, CANNOT use FBO\n");
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

}  // namespace

void loadFramebufferEntryPoints() {
    // The window library answers with a pointer even for names the driver
    // does not serve, so a family is taken only when the context offers it;
    // a missing family gets the other family's operation (same signatures,
    // same enum values), so both names work on every context we run on.
    int version = contextGlVersion();
    bool hasCore = version >= 30 || hasGlExtension("GL_ARB_framebuffer_object");
    bool hasExt = hasGlExtension("GL_EXT_framebuffer_object");
    bool hasGeometryArb = hasGlExtension("GL_ARB_geometry_shader4");
    bool hasGeometryExt = hasGlExtension("GL_EXT_geometry_shader4");

    for (const EntryPoint& entry : framebufferEntryPoints) {
        bool offered = (entry.family == Family::Core && hasCore) || (entry.family == Family::Ext && hasExt) ||
                       (entry.family == Family::GeometryArb && hasGeometryArb) ||
                       (entry.family == Family::GeometryExt && hasGeometryExt);
        // GLEW's own pointer stays when the window library has none to give.
        void* pointer = offered ? glfw2::glfwGetProcAddress(entry.name) : nullptr;
        if (!offered)
            *entry.slot = nullptr;
        else if (pointer != nullptr)
            *entry.slot = pointer;
    }
    // glFramebufferTexture (core 3.2) and the two glGenerateMipmap /
    // glFramebufferRenderbuffer core names are not in the list: GLEW's own
    // pointers serve as counterparts for them.
    bool hasLayeredCore = version >= 32;
    for (const EntryPoint& entry : framebufferEntryPoints) {
        if (*entry.slot != nullptr) continue;
        bool counterpartOffered = entry.family == Family::Ext    ? hasCore
                                  : entry.family == Family::Core ? hasExt
                                                                 : hasLayeredCore;
        if (counterpartOffered) *entry.slot = *entry.counterpart;
    }
}

void createCubeShadowTarget() {
    // Fixed-function enables (GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP) exist only
    // where the context keeps the fixed-function state; elsewhere they raise
    // GL_INVALID_ENUM, which would hide a real error from reportGlError.
    bool fixedFunction = fixedFunctionContextCurrent();
    if (fixedFunction) {
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_TEXTURE_CUBE_MAP);
    }
    glGenTextures(1, &cubeShadowTexture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeShadowTexture);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);

    glGenFramebuffersEXT(1, &cubeShadowFbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, cubeShadowFbo);
    for (int face = 0; face < 6; ++face) {
        GLenum target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
        glTexImage2D(target, 0, GL_DEPTH_COMPONENT24, cubeShadowMapSize, cubeShadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, target, cubeShadowTexture, 0);
    }
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    reportIncomplete("GL_FRAMEBUFFER_COMPLETE_EXT failed, CANNOT use CUBEMAP FBO\n");
    if (fixedFunction) glDisable(GL_TEXTURE_CUBE_MAP);
}

void createShadowTarget() { createDepthTarget(shadowTexture, shadowFbo, shadowMapSize, true); }

void createGlowShadowTarget(int face) {
    if (face < 0 || face > 5) return;  // six faces; anything else has no globals to fill
    createDepthTarget(glowShadowTexture[face], glowShadowFbo[face], glowShadowMapSize, face == 0);
}

void createRayTarget() {
    glGenTextures(1, &rayTexture);
    glBindTexture(GL_TEXTURE_2D, rayTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, lightShaftImageSize, lightShaftImageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    GLuint depthBuffer = 0;  // lives with rayFbo; its name is not kept
    glGenRenderbuffersEXT(1, &depthBuffer);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, depthBuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, lightShaftImageSize, lightShaftImageSize);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);

    glGenFramebuffersEXT(1, &rayFbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, rayFbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, rayTexture, 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depthBuffer);
    reportIncomplete("RAY FAILES \n RAY FAILED \n RAY FAILED\n");
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void bindFramebuffer(unsigned framebuffer) {
    // Either family binds the same objects; prefer the core entry.
    if (glBindFramebuffer != nullptr)
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    else if (glBindFramebufferEXT != nullptr)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
}
