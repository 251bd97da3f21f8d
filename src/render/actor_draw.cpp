// Drawing the physics scene. The scene links no actor to a model, so each
// actor is drawn by what it is: the three balls by identity, every other
// actor by the length of its name (a null name counts as empty) and, for
// short names, by its shape type. Models come from the current level;
// placements from the shapes' world poses. modelMatrix is the identity on
// entry to and on return from every routine here.
//
// A pass over all actors first gathers its draws (record or arrays, with
// the matrix and colours each is drawn with) and then makes them. Gathering
// reads the level getters, the poses and the clock exactly as drawing used
// to, in the same order; the play frame gathers its passes ahead of its
// first one (FrameDraws), so the main shadow map knows which part of it
// the lit image will read before it is drawn.
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_flow.h"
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

// The fields of one drawMesh call in its array form.
struct ArrayFields {
    unsigned colorTexture = 0, normalTexture = 0;
    const float* vertices = nullptr;
    const float* normals = nullptr;
    const float* texCoords = nullptr;
    const float* tangents = nullptr;
    const float* binormals = nullptr;
    const float* basisNormals = nullptr;
    const std::uint32_t* indices = nullptr;
    int indexCount = 0;
};

// One draw gathered for later, with the state it is drawn with.
struct GatheredDraw {
    const Sphere* record = nullptr;  // the record form; null: the array form
    ArrayFields arrays;
    glm::mat4 model{1.0f};
    glm::vec4 drawColor{0.0f}, litColor{1.0f};
};

// A pass's gathered draws, and the colours its gathering left behind
// (restored once they are made, as drawing them at once would leave them).
struct GatheredPass {
    int pass = -1;
    bool made = false;
    std::vector<GatheredDraw> draws;
    glm::vec4 drawColorAfter{0.0f}, litColorAfter{1.0f};
};

// Where drawRecord and drawArrays put their draws; null: draw at once.
GatheredPass* gatheringInto = nullptr;

void drawRecord(const Sphere& model, int pass) {
    if (gatheringInto != nullptr)
        gatheringInto->draws.push_back({&model, {}, modelMatrix, drawColor, litColor});
    else if (recordDrawHook != nullptr)
        recordDrawHook(model, pass);
    else
        drawMesh(model, pass);
}

void drawArrays(const ArrayFields& a, int pass) {
    if (gatheringInto != nullptr)
        gatheringInto->draws.push_back({nullptr, a, modelMatrix, drawColor, litColor});
    else if (arrayDrawHook != nullptr)
        arrayDrawHook(a.colorTexture, a.normalTexture, a.vertices, a.normals, a.texCoords, a.tangents, a.binormals,
                      a.basisNormals, a.indices, a.indexCount, pass);
    else
        drawMesh(a.colorTexture, a.normalTexture, a.vertices, a.normals, a.texCoords, a.tangents, a.binormals,
                 a.basisNormals, a.indices, a.indexCount, pass);
}

// Every actor's draws for the pass into `into`, nothing drawn.
void gatherInto(GatheredPass& into, int pass) {
    into.pass = pass;
    into.made = false;
    into.draws.clear();
    if (physicsScene != nullptr && physicsScene->getActors() != nullptr) {
        NxActor** actors = physicsScene->getActors();
        gatheringInto = &into;
        for (unsigned i = 0, count = physicsScene->getNbActors(); i < count; ++i) drawActor(actors[i], pass);
        gatheringInto = nullptr;
    }
    into.drawColorAfter = drawColor;
    into.litColorAfter = litColor;
}

void makeGatheredDraws(GatheredPass& gathered) {
    for (const GatheredDraw& draw : gathered.draws) {
        modelMatrix = draw.model;
        drawColor = draw.drawColor;
        litColor = draw.litColor;
        if (draw.record != nullptr)
            drawRecord(*draw.record, gathered.pass);
        else
            drawArrays(draw.arrays, gathered.pass);
    }
    modelMatrix = glm::mat4(1.0f);
    drawColor = gathered.drawColorAfter;
    litColor = gathered.litColorAfter;
    gathered.made = true;
}

// The shape's world pose as a model -> world matrix.
glm::mat4 shapeWorldMatrix(NxShape* shape) {
    NxMat34 pose = shape->getGlobalPose();
    float rotation[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) rotation[row * 3 + column] = pose.M.m[row][column];
    return poseToMatrix(rotation, glm::vec3(pose.t.x, pose.t.y, pose.t.z));
}

// The light-shaft image is black but where the shining core lands: where
// the core lands, on every glowing-ball shape as drawGlowBall places it.
// False when there is no core to bound it by.
bool placeGlowingCore(DrawPlacement& where) {
    if (!glowMode || glowBall == nullptr || glowBall->getShapes() == nullptr) return false;
    const GpuArrays& core = modelCopyOf(glowCoreModel);
    if (!core.drawable || core.indexCount <= 0) return false;
    where.cover = Cover::Nothing;
    NxShape* const* shapes = glowBall->getShapes();
    for (unsigned i = 0; i < glowBall->getNbShapes(); ++i) {
        if (shapes[i] == nullptr) continue;
        const DrawPlacement one =
            core.boxBounded
                ? placeDraw(projectionMatrix * viewMatrix * shapeWorldMatrix(shapes[i]), core.boxMin, core.boxMax)
                : wholeTargetPlacement();
        where = unitePlacements(where, one);
    }
    return true;
}

// The model-space box a gathered draw covers; false for a draw that cannot
// draw anything. bounded: false when the box bounds nothing (a vertex not
// finite).
bool boxOfDraw(const GatheredDraw& draw, glm::vec3& boxMin, glm::vec3& boxMax, bool& bounded) {
    if (draw.record != nullptr) {
        const GpuArrays& gpu = modelCopyOf(*draw.record);
        boxMin = gpu.boxMin;
        boxMax = gpu.boxMax;
        bounded = gpu.boxBounded;
        return gpu.drawable && gpu.indexCount > 0;
    }
    const ArrayFields& a = draw.arrays;
    if (a.indexCount <= 0 || a.indices == nullptr || a.vertices == nullptr) return false;
    bounded = boxOfVertices(a.vertices, verticesReached(a.indices, a.indexCount), boxMin, boxMax);
    return true;
}

// The lit image reads the main shadow map only where it shows a lit draw:
// where the seen parts of the lit draws' boxes land on the map (the
// limit's pixel of margin holds the second texel its linear filter reads).
// Needs the light aimed.
DrawPlacement placeSeenByLitDraws(const GatheredPass& lit) {
    const glm::mat4 camera = projectionMatrix * viewMatrix, light = lightProjectionMatrix * lightViewMatrix;
    DrawPlacement seen{Cover::Nothing};
    for (const GatheredDraw& draw : lit.draws) {
        glm::vec3 boxMin, boxMax;
        bool bounded = true;
        if (!boxOfDraw(draw, boxMin, boxMax, bounded)) continue;
        seen = unitePlacements(seen, bounded ? placeSeenPart(camera * draw.model, light * draw.model, boxMin, boxMax)
                                             : wholeTargetPlacement());
    }
    return seen;
}

// A pass whose draws can change its target only within a region: the
// light-shaft image (black but where the core lands) and the main shadow
// map of a frame whose lit draws are gathered (read only where they show).
// False when the pass has no such region, its bound is off, or the draws
// go to a test's hooks instead of GL (nothing to scissor).
bool passRegion(int pass, const GatheredPass* lit, DrawPlacement& region) {
    if (recordDrawHook != nullptr || arrayDrawHook != nullptr) return false;
    if (pass == PassRay && !drawingFromGlowLight)
        return drawBoundEnabled(BoundLightShaftCore) && placeGlowingCore(region);
    if (pass == PassShadow && lit != nullptr && !drawingFromGlowLight && drawBoundEnabled(BoundShadowSeenPart)) {
        region = placeSeenByLitDraws(*lit);
        return true;
    }
    return false;
}

// Makes a pass's gathered draws, within the pass's region if it has one.
void makePass(GatheredPass& gathered, const GatheredPass* lit) {
    DrawPlacement region;
    const bool limited = passRegion(gathered.pass, lit, region);
    if (limited) beginDrawLimit(region);
    makeGatheredDraws(gathered);
    if (limited) endDrawLimit();
}

bool covers(const std::vector<float>& array, size_t vertices, size_t components) {
    return array.size() >= vertices * components;
}

// drawMesh with fields gathered from up to ten different records: each field
// comes from its own getter result. Arrays that do not cover every index
// drawn are handed over as missing (drawn with constants); the draw is
// dropped when the positions or indices do not cover it.
void drawFieldsOfRecords(Sphere* const results[10], int pass) {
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
    ArrayFields fields;
    fields.colorTexture = colorTextureFrom.colorTexture;
    fields.normalTexture = normalTextureFrom.normalTexture;
    fields.vertices = arrayOrNull(verticesFrom.vertexArray, 4);
    fields.normals = arrayOrNull(normalsFrom.normalArray, 3);
    fields.texCoords = arrayOrNull(texCoordsFrom.texCoordArray, 2);
    fields.tangents = arrayOrNull(tangentsFrom.tangentArray, 3);
    fields.binormals = arrayOrNull(binormalsFrom.binormalArray, 3);
    fields.basisNormals = arrayOrNull(basisNormalsFrom.basisNormalArray, 3);
    fields.indices = count > 0 ? indicesFrom.indexArray.data() : nullptr;
    fields.indexCount = count;
    drawArrays(fields, pass);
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
            drawFieldsOfRecords(results, pass);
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

struct FrameDraws::Passes {
    GatheredPass gathered[3];
    int count = 0;

    GatheredPass* find(int pass) {
        for (int i = 0; i < count; ++i)
            if (gathered[i].pass == pass) return &gathered[i];
        return nullptr;
    }
};

FrameDraws::FrameDraws() = default;
FrameDraws::~FrameDraws() = default;
FrameDraws::FrameDraws(FrameDraws&&) noexcept = default;
FrameDraws& FrameDraws::operator=(FrameDraws&&) noexcept = default;

bool FrameDraws::holds(int pass) const {
    if (passes_ == nullptr) return false;
    const GatheredPass* gathered = passes_->find(pass);
    return gathered != nullptr && !gathered->made;
}

FramePasses frameActorPasses(bool glowShining) {
    FramePasses list;
    list.passes[list.count++] = PassShadow;
    if (glowShining) list.passes[list.count++] = PassRay;
    list.passes[list.count++] = PassLit;
    return list;
}

FrameDraws gatherFrameDraws(bool glowShining) {
    FrameDraws frame;
    frame.passes_ = std::make_unique<FrameDraws::Passes>();
    for (int pass : frameActorPasses(glowShining)) {
        if (pass == PassRay) drawColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);  // the light-shaft image's scenery is black
        gatherInto(frame.passes_->gathered[frame.passes_->count++], pass);
    }
    return frame;
}

void drawAllActors(FrameDraws& frame, int pass) {
    GatheredPass* gathered = frame.holds(pass) ? frame.passes_->find(pass) : nullptr;
    if (gathered == nullptr) {
        drawAllActors(pass);
        return;
    }
    if (physicsScene == nullptr) return;  // only during play; nothing to draw otherwise
    const GatheredPass* lit = pass == PassShadow && frame.holds(PassLit) ? frame.passes_->find(PassLit) : nullptr;
    makePass(*gathered, lit);
}

void drawAllActors(int pass) {
    if (physicsScene == nullptr) return;  // only during play; nothing to draw otherwise
    GatheredPass now;
    gatherInto(now, pass);
    makePass(now, nullptr);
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
