// Drawing the physics scene. The scene links no actor to a model, so each
// actor is drawn by what it is: the three balls by identity, every other
// actor by the length of its name (a null name counts as empty) and, for
// short names, by its shape type. Models come from the current level;
// placements from the shapes' world poses. modelMatrix is the identity on
// entry to and on return from every routine here.
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "core/globals.h"
#include "core/level_flow.h"
#include "levels/default_map.h"
#include "models/sphere.h"
#include "platform/physics/nx.h"
#include "platform/window/window.h"
#include "render/mesh_draw_internal.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

RecordDrawHook recordDrawHook = nullptr;
ArrayDrawHook arrayDrawHook = nullptr;
// Set while the glow light's own depth maps are drawn.
bool drawingFromGlowLight = false;

void drawRecord(const Sphere& model, int pass) {
    if (recordDrawHook != nullptr)
        recordDrawHook(model, pass);
    else
        drawMesh(model, pass);
}

// The shape's world pose as a model -> world matrix.
glm::mat4 shapeWorldMatrix(NxShape* shape) {
    NxMat34 pose = shape->getGlobalPose();
    float rotation[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) rotation[row * 3 + column] = pose.M.m[row][column];
    return poseToMatrix(rotation, glm::vec3(pose.t.x, pose.t.y, pose.t.z));
}

// The light-shaft pass draws only where the shining core lands (see
// beginLightShaftLimit). False when no limit was set.
bool limitLightShaftImageToCore() {
    if (!drawBoundsEnabled() || recordDrawHook != nullptr) return false;
    if (!glowMode || glowBall == nullptr || glowBall->getShapes() == nullptr) return false;
    const GpuArrays& core = modelCopyOf(glowCoreModel);
    if (!core.drawable || core.indexCount <= 0) return false;
    DrawPlacement where;  // of the core on every shape, as drawGlowBall places it
    where.visible = false;
    NxShape* const* shapes = glowBall->getShapes();
    for (unsigned i = 0; i < glowBall->getNbShapes(); ++i) {
        if (shapes[i] == nullptr) continue;
        const DrawPlacement one =
            placeDraw(projectionMatrix * viewMatrix * shapeWorldMatrix(shapes[i]), core.boxMin, core.boxMax);
        if (!one.visible) continue;
        if (!where.visible) {
            where = one;
        } else if (one.whole) {
            where.whole = true;
        } else {
            where.min = glm::min(where.min, one.min);
            where.max = glm::max(where.max, one.max);
        }
    }
    beginLightShaftLimit(where);
    return true;
}

bool covers(const std::vector<float>& array, size_t vertices, size_t components) {
    return array.size() >= vertices * components;
}

// drawMesh with fields gathered from up to ten different records: each field
// comes from its own getter result. Arrays that do not cover every index
// drawn are handed over as missing (drawn with constants); the draw is
// dropped when the positions or indices do not cover it.
void drawGatheredFields(Sphere* const results[10], int pass) {
    const Sphere& countFrom = *results[0];
    const Sphere& indicesFrom = *results[1];
    const Sphere& basisNormalsFrom = *results[2];
    const Sphere& binormalsFrom = *results[3];
    const Sphere& tangentsFrom = *results[4];
    const Sphere& texCoordsFrom = *results[5];
    const Sphere& normalsFrom = *results[6];
    const Sphere& verticesFrom = *results[7];
    const Sphere& normalTextureFrom = *results[8];
    const Sphere& colorTextureFrom = *results[9];

    int count = countFrom.vertexCount;
    if (count < 0 || size_t(count) > indicesFrom.indexArray.size()) return;
    const size_t needed = verticesReached(indicesFrom.indexArray.data(), count);
    if (!covers(verticesFrom.vertexArray, needed, 4)) return;
    auto arrayOrNull = [needed](const std::vector<float>& array, size_t components) -> const float* {
        return needed > 0 && covers(array, needed, components) ? array.data() : nullptr;
    };
    const float* vertices = arrayOrNull(verticesFrom.vertexArray, 4);
    const float* normals = arrayOrNull(normalsFrom.normalArray, 3);
    const float* texCoords = arrayOrNull(texCoordsFrom.texCoordArray, 2);
    const float* tangents = arrayOrNull(tangentsFrom.tangentArray, 3);
    const float* binormals = arrayOrNull(binormalsFrom.binormalArray, 3);
    const float* basisNormals = arrayOrNull(basisNormalsFrom.basisNormalArray, 3);
    const std::uint32_t* indices = count > 0 ? indicesFrom.indexArray.data() : nullptr;
    if (arrayDrawHook != nullptr)
        arrayDrawHook(colorTextureFrom.colorTexture, normalTextureFrom.normalTexture, vertices, normals, texCoords,
                      tangents, binormals, basisNormals, indices, count, pass);
    else
        drawMesh(colorTextureFrom.colorTexture, normalTextureFrom.normalTexture, vertices, normals, texCoords, tangents,
                 binormals, basisNormals, indices, count, pass);
}

using ModelGetter = Sphere* (DefaultMap::*)();

// Crates, buttons and props: the level getter is called exactly ten times,
// once per field drawMesh takes, reading currentMap afresh for each call.
// Level 2's button getter moves its machinery one step per call, so these
// ten calls per drawn shape and pass set the machinery's speed.
void drawLevelModelAt(NxShape* shape, int pass, ModelGetter getter) {
    modelMatrix = modelMatrix * shapeWorldMatrix(shape);
    Sphere* results[10];
    bool allPresent = true, allSame = true;
    for (int call = 0; call < 10; ++call) {
        results[call] = currentMap != nullptr ? (currentMap->*getter)() : nullptr;
        allPresent = allPresent && results[call] != nullptr;
        allSame = allSame && results[call] == results[0];
    }
    if (allPresent) {
        // One record for all ten fields (the usual case): the same arrays,
        // drawn through the record so its GPU copy is kept.
        if (allSame)
            drawRecord(*results[0], pass);
        else
            drawGatheredFields(results, pass);
    }
    modelMatrix = glm::mat4(1.0f);
}

size_t nameLength(const char* name) { return name != nullptr ? std::strlen(name) : 0; }

}  // namespace

void setActorDrawHooks(RecordDrawHook recordHook, ArrayDrawHook arrayHook) {
    recordDrawHook = recordHook;
    arrayDrawHook = arrayHook;
}

glm::mat4 poseToMatrix(const float rotationRowMajor[9], const glm::vec3& translation) {
    const float* r = rotationRowMajor;
    return glm::mat4(r[0], r[3], r[6], 0.0f,  // column 0: R00 R10 R20
                     r[1], r[4], r[7], 0.0f,  // column 1: R01 R11 R21
                     r[2], r[5], r[8], 0.0f,  // column 2: R02 R12 R22
                     translation.x, translation.y, translation.z, 1.0f);
}

void drawAllActors(int pass) {
    if (physicsScene == nullptr) return;  // only during play; nothing to draw otherwise
    unsigned count = physicsScene->getNbActors();
    NxActor** actors = physicsScene->getActors();
    if (actors == nullptr) return;
    const bool limited = pass == PassRay && limitLightShaftImageToCore();
    for (unsigned i = 0; i < count; ++i) drawActor(actors[i], pass);
    if (limited) endLightShaftLimit();
}

void drawAllActorsFromGlowLight() {
    drawingFromGlowLight = true;
    drawAllActors(PassShadow);
    drawingFromGlowLight = false;
}

void drawActor(NxActor* actor, int pass) {
    if (actor == nullptr) return;
    NxShape* const* shapes = actor->getShapes();
    unsigned shapeCount = actor->getNbShapes();
    size_t length = nameLength(actor->getName());
    if (shapes == nullptr) return;
    for (unsigned i = shapeCount; i-- > 0;) {
        NxShape* shape = shapes[i];
        if (shape == nullptr) continue;
        // Identity first: a ball is drawn as a ball whatever its name.
        if (actor == gforceBall)
            drawGforceBall(shape, pass);
        else if (actor == stickyBall)
            drawStickyBall(shape, pass);
        else if (actor == glowBall)
            drawGlowBall(shape, pass);
        else if (length > 16)
            continue;  // invisible actors ("do_not_render_me_please")
        else if (length >= 11)
            drawButtonActor(shape, pass);  // every trigger ("TriggerActor", "TriggerActor1".."8")
        else if (length >= 6)
            drawPropActor(shape, pass);
        else
            drawShape(shape, pass);
    }
}

void drawShape(NxShape* shape, int pass) {
    switch (shape->getType()) {
        case NxShapePlane:
        case NxShapeMesh:
            drawMapModels(shape, pass);
            break;
        case NxShapeBox:
            drawBoxActor(shape, pass);
            break;
        default:
            break;  // spheres, capsules, convexes: nothing
    }
}

void drawMapModels(NxShape* /*shape: the scenery carries its own placement*/, int pass) {
    modelMatrix = glm::mat4(1.0f);
    for (Sphere* record : collectMapModels()) {
        if (record == nullptr) continue;
        if (record->translated) modelMatrix = glm::translate(modelMatrix, record->position);
        if (record->rotating && glm::dot(record->rotationAxis, record->rotationAxis) > 0.0f) {
            // Absolute angle in degrees: speed times the clock, so the turn
            // does not depend on the frame rate.
            float seconds = float(glfw2::glfwGetTime());
            float angle = seconds * record->rotationSpeed;
            modelMatrix = glm::rotate(modelMatrix, glm::radians(angle), glm::normalize(record->rotationAxis));
        }
        drawRecord(*record, pass);
        modelMatrix = glm::mat4(1.0f);
    }
}

void drawBoxActor(NxShape* shape, int pass) { drawLevelModelAt(shape, pass, &DefaultMap::getBoxModel); }
void drawButtonActor(NxShape* shape, int pass) { drawLevelModelAt(shape, pass, &DefaultMap::getButtonModel); }
void drawPropActor(NxShape* shape, int pass) { drawLevelModelAt(shape, pass, &DefaultMap::getPropModel); }

void drawGforceBall(NxShape* shape, int pass) {
    modelMatrix = modelMatrix * shapeWorldMatrix(shape);
    drawRecord(gforceBallModel, pass);
    modelMatrix = glm::mat4(1.0f);
}

void drawStickyBall(NxShape* shape, int pass) {
    modelMatrix = modelMatrix * shapeWorldMatrix(shape);
    // Greyed by the lift budget: white at 0, black at 5 (not clamped).
    float grey = float(1.0 - 0.2 * stickyCountdown);
    litColor = glm::vec4(grey, grey, grey, 1.0f);
    drawRecord(stickyBallModel, pass);
    litColor = glm::vec4(1.0f);
    modelMatrix = glm::mat4(1.0f);
}

void drawGlowBall(NxShape* shape, int pass) {
    modelMatrix = modelMatrix * shapeWorldMatrix(shape);
    if (glowMode) {
        // The shining core: bright in the light-shaft image, and a caster
        // in the main light's shadow; the lit image shows the shell only.
        // The glow light itself sits inside the core: drawn into the glow
        // light's own depth maps, it would shadow the whole level.
        drawColor = glm::vec4(0.5f, 0.5f, 0.0f, 1.0f);
        if (pass != PassLit && !drawingFromGlowLight) drawRecord(glowCoreModel, pass);
    }
    drawColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    drawRecord(glowBallModel, pass);
    modelMatrix = glm::mat4(1.0f);
}
