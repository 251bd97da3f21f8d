// The lean copies of the lit program. On a software rasteriser the glow
// light and the normal map cost almost half of a lit pixel even when they
// add nothing; buildShaderPrograms has a copy of simpleProgram compiled for
// each combination of the two left out, and a lit draw uses the leanest
// copy that draws the same picture: without the glow term while the glow
// light is black, without the normal map where the record has none or the
// loader found it flat.
#include <GL/glew.h>

#include <algorithm>
#include <string>

#include "core/globals.h"
#include "models/sphere.h"
#include "render/mesh_draw_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

// Index = LitLeftOut mask; entry 0 stays 0 (the full program is simpleProgram).
unsigned litVariants[4] = {};

struct LitVariantDefine {
    LitLeftOut feature;
    const char* macro;  // defined in the fragment source of the copy
};
const LitVariantDefine litVariantDefines[] = {
    {LitWithoutGlowLight, "NO_GLOW_LIGHT"},
    {LitWithoutNormalMap, "NO_NORMAL_MAP"},
};

// The source with "#define <macro>" lines placed right after its #version
// line (a directive that must stay first), or at the top when it has none.
std::string withDefines(const std::string& source, const std::string& defines) {
    size_t version = source.find("#version");
    if (version == std::string::npos) return defines + source;
    size_t lineEnd = source.find('\n', version);
    if (lineEnd == std::string::npos) return source + "\n" + defines;
    std::string text = source;
    text.insert(lineEnd + 1, defines);
    return text;
}

// Compiles and links one copy without printing anything: these are the
// renderer's own, and a copy that does not build is simply not used (the
// full program draws instead). Returns the program or 0.
unsigned buildLitVariant(const std::string& fragmentText) {
    GLuint fragment = 0;
    if (!compileShaderObject(GL_FRAGMENT_SHADER, fragmentText, fragment)) {
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = 0;
    bool linked = linkProgramObject(simpleVertexShader, fragment, true, program);
    glDetachShader(program, simpleVertexShader);
    glDetachShader(program, fragment);
    glDeleteShader(fragment);
    if (!linked) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

void buildLitVariants(const std::string& fragmentText) {
    for (unsigned& variant : litVariants) variant = 0;
    GLint linked = 0;
    if (simpleProgram == 0 || !glIsProgram(simpleProgram)) return;
    glGetProgramiv(simpleProgram, GL_LINK_STATUS, &linked);
    if (!linked) return;
    for (int mask = 1; mask < 4; ++mask) {
        std::string defines;
        for (const LitVariantDefine& define : litVariantDefines)
            if (mask & define.feature) defines += std::string("#define ") + define.macro + "\n";
        litVariants[mask] = buildLitVariant(withDefines(fragmentText, defines));
    }
}

unsigned litProgramFor(int leftOut) {
    if (leftOut <= 0 || leftOut > 3) return simpleProgram;
    if (litVariants[leftOut] != 0) return litVariants[leftOut];
    // A copy that did not build: the nearest one that did, else the full program.
    for (int fewer = leftOut - 1; fewer > 0; --fewer)
        if ((fewer & leftOut) == fewer && litVariants[fewer] != 0) return litVariants[fewer];
    return simpleProgram;
}

void deleteLitVariants() {
    for (unsigned& variant : litVariants) {
        if (variant != 0 && glIsProgram(variant)) glDeleteProgram(variant);
        variant = 0;
    }
}

int litLeftOut(unsigned normalTexture, const Sphere* model) {
    int leftOut = 0;
    if (!(std::max(glowLightColor.r, std::max(glowLightColor.g, glowLightColor.b)) > 0.0f))
        leftOut |= LitWithoutGlowLight;
    if (normalTexture == 0 || (model != nullptr && model->normalMapFlat)) leftOut |= LitWithoutNormalMap;
    return leftOut;
}
