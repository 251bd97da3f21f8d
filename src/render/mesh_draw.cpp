// drawMesh: the one routine that issues geometry. Each pass selects its
// program, uploads its uniforms from the shared matrices and light values,
// feeds its attributes from GL buffers (model_copies.cpp) and draws indexed
// triangles. A draw that lands off its target is skipped, and the overlay is
// drawn only where it can add light (draw_bounds.cpp). The lit pass draws
// with the leanest copy of its program that gives the same picture
// (lean_lit.cpp).
#include <GL/glew.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "core/globals.h"
#include "models/sphere.h"
#include "render/mesh_draw_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

// Which attributes each pass feeds, by RenderPass value.
const bool passAttributes[5][AttrCount] = {
    {true, false, false, false, false, false},  // PassShadow
    {true, true, true, true, true, true},       // PassLit
    {true, false, false, false, false, false},  // PassRay
    {true, false, true, false, false, false},   // PassRayOverlay
    {true, false, true, false, false, false},   // PassPicture
};

bool knownPass(int pass) { return pass >= PassShadow && pass <= PassPicture; }

// leftOut: the LitLeftOut mask of a lit draw (0 for the other passes).
unsigned programForPass(int pass, int leftOut) {
    switch (pass) {
        case PassShadow:
            return shadowProgram;
        case PassLit:
            return litProgramFor(leftOut);
        case PassRay:
            return rayProgram;
        case PassRayOverlay:
            return rayRenderProgram;
        case PassPicture:
            return menuProgram;
        default:
            return 0;
    }
}

void setMatrix(const ProgramLocations& at, Uniform which, const glm::mat4& value) {
    if (at.uniforms[which] >= 0) glUniformMatrix4fv(at.uniforms[which], 1, GL_FALSE, glm::value_ptr(value));
}
void setVec3(const ProgramLocations& at, Uniform which, const glm::vec3& value) {
    if (at.uniforms[which] >= 0) glUniform3fv(at.uniforms[which], 1, glm::value_ptr(value));
}
void setVec2(const ProgramLocations& at, Uniform which, const glm::vec2& value) {
    if (at.uniforms[which] >= 0) glUniform2fv(at.uniforms[which], 1, glm::value_ptr(value));
}
void setVec4(const ProgramLocations& at, Uniform which, const glm::vec4& value) {
    if (at.uniforms[which] >= 0) glUniform4fv(at.uniforms[which], 1, glm::value_ptr(value));
}
void setInt(const ProgramLocations& at, Uniform which, int value) {
    if (at.uniforms[which] >= 0) glUniform1i(at.uniforms[which], value);
}

// The lit pass's own texture set-up: colour map on its unit with the chosen
// filters (texture-object state, so they stay), normal map on its unit,
// which stays the active unit.
void bindLitTextures(unsigned colorTexture, unsigned normalTexture) {
    glActiveTexture(GL_TEXTURE0 + UnitColorMap);
    glBindTexture(GL_TEXTURE_2D, colorTexture);
    static const GLint filters[4][2] = {{GL_NEAREST, GL_NEAREST},
                                        {GL_LINEAR, GL_LINEAR},
                                        {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
                                        {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR}};
    if (textureFilterMode >= 1 && textureFilterMode <= 4) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters[textureFilterMode - 1][0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters[textureFilterMode - 1][1]);
    }
    glActiveTexture(GL_TEXTURE0 + UnitNormalMap);
    glBindTexture(GL_TEXTURE_2D, normalTexture);
}

// Where the glowing core lies in the light-shaft image.
glm::vec2 glowCoreInLightShaftImage() { return lightShaftImagePoint(glowLightPosition); }

// The pass's projection and view, and the model matrix of the draw.
void setPlacement(const ProgramLocations& at, const glm::mat4& projection, const glm::mat4& view) {
    setMatrix(at, UPerspective, projection);
    setMatrix(at, UView, view);
    setMatrix(at, UModel, modelMatrix);
}

void uploadUniforms(const ProgramLocations& at, int pass, unsigned colorTexture, unsigned normalTexture) {
    switch (pass) {
        case PassShadow:
            setPlacement(at, lightProjectionMatrix, lightViewMatrix);
            break;
        case PassLit:
            setVec3(at, ULightPosition, lightPosition);
            setVec3(at, UEyePosition, eyePosition);
            setVec4(at, ULightColor, lightColor);
            setVec4(at, UAmbientColor, ambientColor);
            setInt(at, UTexSampler, UnitColorMap);
            setInt(at, UNormalMapSampler, UnitNormalMap);
            setInt(at, UShadowMap, UnitShadowMap);
            for (int face = 0; face < 6; ++face) setInt(at, Uniform(UShadowMap0 + face), glowFaceUnits[face]);
            setVec3(at, ULightPositionGlow, glowLightPosition);
            setVec4(at, ULightColorGlow, glowLightColor);
            setVec4(at, UAmbientColorGlow, glowAmbientColor);
            setVec4(at, UColor, litColor);
            setPlacement(at, projectionMatrix, viewMatrix);
            setMatrix(at, UTextureMatrix, textureMatrix);
            for (int face = 0; face < 6; ++face)
                setMatrix(at, Uniform(UGlowTextureMatrix0 + face), glowTextureMatrix[face]);
            // Our own two switches: texture name 0 means "none" for the shader.
            setInt(at, UUseColorTexture, colorTexture != 0 ? 1 : 0);
            setInt(at, UUseNormalMap, normalTexture != 0 ? 1 : 0);
            break;
        case PassRay:
            setPlacement(at, projectionMatrix, viewMatrix);
            setVec4(at, UColor, drawColor);
            noteLightShaftCamera(projectionMatrix * viewMatrix);
            break;
        case PassRayOverlay:
            setInt(at, UTexSamplerRay, UnitLightShaft);
            setPlacement(at, projectionMatrix, viewMatrix);
            setVec2(at, URayCenter, glowCoreInLightShaftImage());
            break;
        case PassPicture:
            setPlacement(at, projectionMatrix, viewMatrix);
            setVec4(at, UColor, drawColor);
            setInt(at, UTexSampler, UnitColorMap);
            break;
    }
}

// Feeds the pass's attributes from the arrays' buffers, draws and undoes
// the enables.
void feedAndDraw(const ProgramLocations& at, int pass, const GpuArrays& arrays) {
    glBindVertexArray(sharedVertexArray());
    glBindBuffer(GL_ARRAY_BUFFER, arrays.vertexBuffer);
    GLint enabled[AttrCount];
    int enabledCount = 0;
    for (int i = 0; i < AttrCount; ++i) {
        GLint location = at.attributes[i];
        if (!passAttributes[pass][i] || location < 0) continue;  // the program does not use it
        if (arrays.present[i]) {
            glEnableVertexAttribArray(GLuint(location));
            glVertexAttribPointer(GLuint(location), attributeInfo[i].components, GL_FLOAT, GL_FALSE, 0,
                                  reinterpret_cast<const void*>(arrays.offsets[i]));
            enabled[enabledCount++] = location;
        } else {
            glVertexAttrib4fv(GLuint(location), attributeInfo[i].constant);
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, arrays.indexBuffer);
    glDrawElements(GL_TRIANGLES, arrays.indexCount, GL_UNSIGNED_INT, nullptr);
    for (int i = 0; i < enabledCount; ++i) glDisableVertexAttribArray(GLuint(enabled[i]));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Whether a draw of the box can show, noting where it lands (draw_bounds.cpp).
// The screen-quad passes always draw; so does a box that bounds nothing (a
// vertex not finite), noted as covering its whole target.
bool placeOnTarget(int pass, const glm::vec3& boxMin, const glm::vec3& boxMax, bool boxBounded) {
    if (!drawPlacementWanted()) return true;
    glm::mat4 toClip;
    if (pass == PassShadow)
        toClip = lightProjectionMatrix * lightViewMatrix * modelMatrix;
    else if (pass == PassLit || pass == PassRay)
        toClip = projectionMatrix * viewMatrix * modelMatrix;
    else
        return true;
    const DrawPlacement placement = boxBounded ? placeDraw(toClip, boxMin, boxMax) : wholeTargetPlacement();
    if (placement.cover == Cover::Nothing) {
        if (drawBoundEnabled(BoundSkipOffTarget)) return false;
        return true;  // drawn, and it writes nothing
    }
    if (!drawWithinLimit(placement)) return false;
    const bool bright = std::max(drawColor.r, std::max(drawColor.g, drawColor.b)) > 0.0f;
    noteDrawPlaced(pass, placement, bright);
    return true;
}

// The overlay only where the light-shaft image can add light.
void drawOverlayWithin(const ProgramLocations& at, const GpuArrays& arrays) {
    const OverlayRegion region = lightShaftOverlayRegion(glowCoreInLightShaftImage(), lightShaftDensity,
                                                         lightShaftSampleCount, lightShaftImageSize);
    if (region.cover == Cover::Nothing) return;
    // The shader takes only the samples that can read the bright part.
    const glm::vec2 unbounded(1.0e6f);
    setVec2(at, URayBrightMin, region.cover == Cover::Whole ? -unbounded : region.brightMin);
    setVec2(at, URayBrightMax, region.cover == Cover::Whole ? unbounded : region.brightMax);
    beginOverlayScissor(region);
    feedAndDraw(at, PassRayOverlay, arrays);
    endOverlayScissor(region);
}

// Common head of both forms, for a known pass: textures, program,
// uniforms. model: the drawn record (record form) or null (array form).
const ProgramLocations& beginPass(int pass, unsigned colorTexture, unsigned normalTexture, const Sphere* model) {
    int leftOut = 0;
    if (pass == PassLit) {
        bindLitTextures(colorTexture, normalTexture);
        leftOut = litLeftOut(normalTexture, model);
    }
    const unsigned program = programForPass(pass, leftOut);
    glUseProgram(program);
    const ProgramLocations& at = locationsOf(program);
    uploadUniforms(at, pass, colorTexture, normalTexture);
    return at;
}

}  // namespace

void drawMesh(const Sphere& model, int pass) {
    if (!knownPass(pass)) return;  // draws nothing, touches no GL state
    const GpuArrays& gpu = modelCopyOf(model);
    const ProgramLocations& at = beginPass(pass, model.colorTexture, model.normalTexture, &model);
    if (gpu.drawable && gpu.indexCount > 0 && placeOnTarget(pass, gpu.boxMin, gpu.boxMax, gpu.boxBounded)) {
        if (pass == PassRayOverlay)
            drawOverlayWithin(at, gpu);
        else
            feedAndDraw(at, pass, gpu);
    }
    glUseProgram(0);
}

void drawMesh(unsigned colorTexture, unsigned normalTexture, const float* vertices, const float* normals,
              const float* texCoords, const float* tangents, const float* binormals, const float* basisNormals,
              const std::uint32_t* indices, int indexCount, int pass) {
    if (!knownPass(pass)) return;  // draws nothing, touches no GL state
    const ProgramLocations& at = beginPass(pass, colorTexture, normalTexture, nullptr);
    if (indexCount > 0 && indices != nullptr && vertices != nullptr) {
        // The arrays are taken on trust (each covers every index drawn), as
        // the callers pass whole records; only what this pass and program
        // read is copied.
        const std::size_t reached = verticesReached(indices, indexCount);
        glm::vec3 boxMin, boxMax;
        const bool bounded = boxOfVertices(vertices, reached, boxMin, boxMax);
        if (placeOnTarget(pass, boxMin, boxMax, bounded)) {
            const float* const sources[AttrCount] = {vertices, normals, texCoords, tangents, binormals, basisNormals};
            bool wanted[AttrCount];
            for (int i = 0; i < AttrCount; ++i) wanted[i] = passAttributes[pass][i] && at.attributes[i] >= 0;
            feedAndDraw(at, pass, streamArrays(sources, wanted, reached, indices, indexCount));
        }
    }
    glUseProgram(0);
}

void forgetRendererGpuState() {
    forgetProgramLocations();
    forgetModelCopies();
    forgetDrawBounds();
}
