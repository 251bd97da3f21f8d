// Generated models and a small play scene for the renderer's GL tests and
// benchmark: boxes, spheres, a floor grid and the screen quad, plus the
// play frame's passes in the game's order (glow faces, main shadow, light
// shafts, lit image, overlay). Needs a current context with the programs
// and render targets built.
#pragma once

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "core/globals.h"
#include "fake_scene.h"
#include "render/renderer.h"

namespace render_test {

// Appends one triangle; the tangent frame is the face's own (tangent along
// +u, binormal along +v, basis normal = face normal).
inline void addTriangle(Sphere& record, const glm::vec3 p[3], const glm::vec2 uv[3], glm::vec3 normal,
                        glm::vec3 tangent, glm::vec3 binormal) {
    for (int corner = 0; corner < 3; ++corner) {
        std::uint32_t index = std::uint32_t(record.vertexCount++);
        record.vertexArray.insert(record.vertexArray.end(), {p[corner].x, p[corner].y, p[corner].z, 1.0f});
        record.normalArray.insert(record.normalArray.end(), {normal.x, normal.y, normal.z});
        record.texCoordArray.insert(record.texCoordArray.end(), {uv[corner].x, uv[corner].y});
        record.tangentArray.insert(record.tangentArray.end(), {tangent.x, tangent.y, tangent.z});
        record.binormalArray.insert(record.binormalArray.end(), {binormal.x, binormal.y, binormal.z});
        record.basisNormalArray.insert(record.basisNormalArray.end(), {normal.x, normal.y, normal.z});
        record.indexArray.push_back(index);
    }
}

// A quad a, b, c, d counter-clockwise seen from its front; uv (0,0) at a, (1,1) at c.
inline void addQuad(Sphere& record, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvScale = {1, 1}) {
    glm::vec3 normal = glm::normalize(glm::cross(b - a, d - a));
    glm::vec3 tangent = glm::normalize(b - a), binormal = glm::normalize(d - a);
    glm::vec3 first[3] = {a, b, c}, second[3] = {a, c, d};
    glm::vec2 firstUv[3] = {{0, 0}, {uvScale.x, 0}, uvScale}, secondUv[3] = {{0, 0}, uvScale, {0, uvScale.y}};
    addTriangle(record, first, firstUv, normal, tangent, binormal);
    addTriangle(record, second, secondUv, normal, tangent, binormal);
}

// A closed box, faces outward.
inline void addBox(Sphere& record, glm::vec3 centre, glm::vec3 half) {
    glm::vec3 lo = centre - half, hi = centre + half;
    addQuad(record, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});  // +z
    addQuad(record, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z});  // -z
    addQuad(record, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z});  // +x
    addQuad(record, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z});  // -x
    addQuad(record, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z});  // +y
    addQuad(record, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z});  // -y
    ++record.revision;
}

// A closed slab whose top is a grid of cells x cells quads (for triangle count).
inline void addGridSlab(Sphere& record, glm::vec3 centre, glm::vec3 half, int cells) {
    glm::vec3 lo = centre - half, hi = centre + half;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            float x0 = lo.x + (hi.x - lo.x) * float(i) / float(cells),
                  x1 = lo.x + (hi.x - lo.x) * float(i + 1) / float(cells);
            float z0 = lo.z + (hi.z - lo.z) * float(j) / float(cells),
                  z1 = lo.z + (hi.z - lo.z) * float(j + 1) / float(cells);
            addQuad(record, {x0, hi.y, z1}, {x1, hi.y, z1}, {x1, hi.y, z0}, {x0, hi.y, z0});
        }
    addQuad(record, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z});
    addQuad(record, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z});
    addQuad(record, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z});
    addQuad(record, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z});
    addQuad(record, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z});
    ++record.revision;
}

// A UV sphere centred at the origin.
inline void addSphere(Sphere& record, float radius, int slices, int stacks) {
    auto point = [radius](float u, float v) {
        float theta = u * 6.2831853f, phi = v * 3.14159265f;
        return glm::vec3(std::sin(phi) * std::cos(theta), -std::cos(phi), -std::sin(phi) * std::sin(theta)) * radius;
    };
    for (int i = 0; i < slices; ++i)
        for (int j = 0; j < stacks; ++j) {
            float u0 = float(i) / float(slices), u1 = float(i + 1) / float(slices);
            float v0 = float(j) / float(stacks), v1 = float(j + 1) / float(stacks);
            glm::vec3 a = point(u0, v0), b = point(u1, v0), c = point(u1, v1), d = point(u0, v1);
            glm::vec3 normalA = glm::normalize(a + b + c + d);
            glm::vec3 first[3] = {a, b, c}, second[3] = {a, c, d};
            glm::vec2 firstUv[3] = {{u0, v0}, {u1, v0}, {u1, v1}}, secondUv[3] = {{u0, v0}, {u1, v1}, {u0, v1}};
            glm::vec3 tangent(0), binormal(0);  // no frame: the normal map is left out
            addTriangle(record, first, firstUv, normalA, tangent, binormal);
            addTriangle(record, second, secondUv, normalA, tangent, binormal);
        }
    ++record.revision;
}

// The full-screen quad as the data generator writes it: a plane at y 0,
// x in +-0.512, z in +-0.384, facing +y, u = (x + 0.512) / 1.024,
// v = (0.384 - z) / 0.768 (model +x screen right, model -z screen up).
inline void makeScreenQuad(Sphere& record) {
    record = Sphere();
    glm::vec3 a(-0.512f, 0, 0.384f), b(0.512f, 0, 0.384f), c(0.512f, 0, -0.384f), d(-0.512f, 0, -0.384f);
    addQuad(record, a, b, c, d);
    ++record.revision;
}

// An RGB texture of width x height texels, rows from texture row 0 upwards.
inline GLuint makeTexture(int width, int height, const std::vector<unsigned char>& rgb, bool mipmaps = false) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The screen-quad camera every full-screen picture uses; restores on destruction.
struct ScreenQuadCamera {
    glm::mat4 savedProjection = projectionMatrix, savedModel = modelMatrix, savedView = viewMatrix;
    explicit ScreenQuadCamera(bool withTranslation = true) {
        const float halfWidth = gameWindowWidth / 2.0f, halfHeight = gameWindowHeight / 2.0f;
        projectionMatrix = glm::ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, 0.1f, 10000.0f);
        modelMatrix = glm::scale(modelMatrix, glm::vec3(1000.0f, 1.0f, 1000.0f));
        modelMatrix = glm::rotate(modelMatrix, glm::radians(270.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        if (withTranslation) modelMatrix = glm::translate(modelMatrix, glm::vec3(0.0f, -100.0f, 0.0f));
        viewMatrix = glm::lookAt(glm::vec3(0, 1, 0), glm::vec3(0, 0, 0), glm::vec3(1, 0, 0));
    }
    ~ScreenQuadCamera() {
        projectionMatrix = savedProjection;
        modelMatrix = savedModel;
        viewMatrix = savedView;
    }
};

// The play scene: a level (model list behind one triangle-mesh actor),
// crates, a trigger, a prop and the three balls.
struct PlayScene {
    FakeScene scene;
    FakeMap map;
    Sphere level, crate, button, prop, screenQuad;
    glm::vec3 lightTarget{0.0f};

    void useAsCurrent() {
        map.boxModel = &crate;
        map.buttonModel = &button;
        map.propModel = &prop;
        map.models = {&level};
        currentMap = &map;
        physicsScene = &scene;
    }
};

// The play frame's passes, in the game's order: the glow faces, then the
// actor passes of frameActorPasses (the list the game draws by) with their
// draws gathered ahead as the game gathers them, then the overlay. onPass
// (may be empty) is called after each pass with its name, for timing.
inline void drawPlayFrame(PlayScene& play, bool glowShining, bool glowFaces,
                          const std::function<void(const char*)>& onPass = {}) {
    auto done = [&](const char* name) {
        if (onPass) onPass(name);
    };
    // Glow faces: the point light's six depth maps, before the main shadow.
    if (glowFaces) {
        glm::mat4 savedProjection = lightProjectionMatrix;
        lightProjectionMatrix = glm::perspective(glm::radians(90.0f), 1.0f, 0.1f, 1000.0f);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.01f, 2.0f);
        const glm::vec3 directions[6] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}};
        glm::vec3 p = glowLightPosition;
        for (int face = 0; face < 6; ++face) {
            if (face == 0) glViewport(0, 0, glowShadowMapSize, glowShadowMapSize);
            clearTarget(glowShadowFbo[face], glowShadowMapSize, glowShadowMapSize, false, true);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glm::vec3 target = p + directions[face];
            if (face < 4)
                setLightView(p.x, p.y, p.z, target.x, target.y, target.z);
            else
                lightViewMatrix = glm::lookAt(p, target, glm::vec3(1, 0, 0));
            glCullFace(GL_FRONT);
            drawAllActorsFromGlowLight();
            updateGlowShadowMatrix(unsigned(face));
            glActiveTexture(GLenum(GL_TEXTURE0 + glowFaceUnits[face]));
            glBindTexture(GL_TEXTURE_2D, glowShadowTexture[face]);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        lightProjectionMatrix = savedProjection;
        done("glow faces");
    }
    FrameDraws frame = gatherFrameDraws(glowShining);
    for (int pass : frameActorPasses(glowShining)) {
        if (pass == PassShadow) {
            // Main shadow: depth from the level's light.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.01f, 2.0f);
            glViewport(0, 0, shadowMapSize, shadowMapSize);
            clearTarget(shadowFbo, shadowMapSize, shadowMapSize, false, true);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            lightViewMatrix = glm::lookAt(lightPosition, play.lightTarget, glm::vec3(1, 0, 0));
            glCullFace(GL_FRONT);
            drawAllActors(frame, PassShadow);
            updateShadowMatrix();
            glDisable(GL_POLYGON_OFFSET_FILL);
            done("main shadow");
        } else if (pass == PassRay) {
            // Light-shaft source image.
            glViewport(0, 0, lightShaftImageSize, lightShaftImageSize);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            clearTarget(rayFbo, lightShaftImageSize, lightShaftImageSize, true, true);
            glCullFace(GL_BACK);
            drawAllActors(frame, PassRay);
            glActiveTexture(GL_TEXTURE0 + UnitLightShaft);
            glBindTexture(GL_TEXTURE_2D, rayTexture);
            done("light shafts");
        } else if (pass == PassLit) {
            // Lit image into the window.
            glViewport(0, 0, gameWindowWidth, gameWindowHeight);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            clearTarget(0, gameWindowWidth, gameWindowHeight, true, true);
            glCullFace(GL_BACK);
            glActiveTexture(GL_TEXTURE0 + UnitShadowMap);
            glBindTexture(GL_TEXTURE_2D, shadowTexture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            drawAllActors(frame, PassLit);
            done("lit");
        }
    }
    // Light-shaft overlay, added on top.
    if (glowShining) {
        ScreenQuadCamera camera(false);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        drawMesh(play.screenQuad, PassRayOverlay);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
        done("overlay");
    }
    for (int unit : glowFaceUnits) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0 + UnitLightShaft);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace render_test
