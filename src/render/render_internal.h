// Renderer internals shared by the files of src/render and its tests; the
// game's other folders use render/renderer.h only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

struct Sphere;
class NxActor;
class NxShape;

// ---- Shader sources.
// A source file larger than this is not read (the game's own are a few KiB).
constexpr std::size_t shaderSourceLimit = 1024 * 1024;
// Rewrites a "#version 150" directive to "#version 130" when the context
// only knows GLSL below 1.50 (glslVersion = major * 100 + minor, 0 unknown).
std::string adaptShaderSourceVersion(const std::string& source, int glslVersion);

// Compiles text into a new shader object of the kind (GL_VERTEX_SHADER or
// GL_FRAGMENT_SHADER), kept in shader even when it fails; true when it
// compiled. Prints nothing.
bool compileShaderObject(unsigned kind, const std::string& text, unsigned& shader);
// Links the two shaders, left attached, into a new program (kept in program
// even when it fails) with "fragColor" on draw buffer 0 and, when bindsVtan,
// attribute "vtan" at location 3; true when it linked. Prints nothing.
bool linkProgramObject(unsigned vertexShader, unsigned fragmentShader, bool bindsVtan, unsigned& program);

// ---- Lean copies of the lit program (lean_lit.cpp).
// Parts of the lit shader that a draw may leave out when they cannot change
// its picture; buildShaderPrograms compiles a copy of simpleProgram for each
// combination (silently: a copy that fails is just not used).
enum LitLeftOut {
    LitWithoutGlowLight = 1,  // the glow light is black
    LitWithoutNormalMap = 2,  // no normal map, or a flat one
};
// Builds the copies from fragmentText (simple_shader.frag as the full
// program compiled it), when the full program linked; none otherwise.
void buildLitVariants(const std::string& fragmentText);
// The program that draws a lit record with the given LitLeftOut mask left
// out: a lean copy, or simpleProgram (mask 0, or no copy built).
unsigned litProgramFor(int leftOut);
// Deletes the lean copies (needs the context they were built in).
void deleteLitVariants();

// ---- GPU copies kept by the mesh drawing (mesh_draw_internal.h has the rest).
// Drops every cached GL name (model buffers, the vertex array object, the
// uniform locations) without deleting it: for a context that replaced the
// one they belonged to, and after the programs are rebuilt.
void forgetRendererGpuState();
// Number of model records that currently have a GPU copy, those of records
// since freed included (for tests and the benchmark).
int cachedModelCount();

// ---- Actor drawing.
// Every model placement of the actor drawing ends in one of these two calls.
// Tests replace them to record what would be drawn without a GL context;
// nullptr restores the real drawMesh.
using RecordDrawHook = void (*)(const Sphere& model, int pass);
using ArrayDrawHook = void (*)(unsigned colorTexture, unsigned normalTexture, const float* vertices,
                               const float* normals, const float* texCoords, const float* tangents,
                               const float* binormals, const float* basisNormals, const std::uint32_t* indices,
                               int indexCount, int pass);
void setActorDrawHooks(RecordDrawHook recordHook, ArrayDrawHook arrayHook);

// The internal steps of drawAllActors, exposed for tests.
void drawActor(NxActor* actor, int pass);
void drawShape(NxShape* shape, int pass);
void drawMapModels(NxShape* shape, int pass);
void drawBoxActor(NxShape* shape, int pass);
void drawButtonActor(NxShape* shape, int pass);
void drawPropActor(NxShape* shape, int pass);
void drawGforceBall(NxShape* shape, int pass);
void drawStickyBall(NxShape* shape, int pass);
void drawGlowBall(NxShape* shape, int pass);
// Rigid transform [R t; 0 1], column-major; rotation is 3x3 stored row by row.
glm::mat4 poseToMatrix(const float rotationRowMajor[9], const glm::vec3& translation);

// ---- Draw bounds (draw_bounds.cpp).
// How much of its target a rectangle of the draw bounds covers: nothing,
// the part between its corners, or the whole target (no bound can be given).
// Every rectangle below says it this one way.
enum class Cover : unsigned char { Nothing, Part, Whole };

// Where a draw's bounding box lands in clip space: Nothing when it lies
// wholly outside the clip volume, Whole when it reaches behind the eye.
struct DrawPlacement {
    Cover cover = Cover::Part;
    glm::vec2 min{-1.0f}, max{1.0f};  // when Part, its rectangle, device coordinates
};
// The placement of the box (model space) under the model-view-projection
// matrix. A corner that lands on no finite point (a matrix holding NaN)
// leaves the placement without bound.
DrawPlacement placeDraw(const glm::mat4& modelViewProjection, const glm::vec3& boxMin, const glm::vec3& boxMax);
// A placement without bound: the whole target.
DrawPlacement wholeTargetPlacement();

// The draw bounds, one switch each (draw_bounds.cpp's header has what each
// one buys). All start on; the pictures are the same whichever are on.
enum DrawBound : unsigned {
    BoundSkipOffTarget = 1u << 0,   // a draw whose box lies off its target is not made
    BoundPartialClears = 1u << 1,   // a shadow target or the light-shaft image is cleared where it was written
    BoundOverlayScissor = 1u << 2,  // the overlay is drawn only where the light-shaft image can add light
    BoundLightShaftCore = 1u << 3,  // the light-shaft image is drawn only where the glowing core lands
    BoundShadowSeenPart = 1u << 4,  // the main shadow map is drawn only where the lit image reads it
    AllDrawBounds = (1u << 5) - 1,
};
// Switches one bound; every target then counts as written all over.
void setDrawBoundEnabled(DrawBound bound, bool enabled);
bool drawBoundEnabled(DrawBound bound);
// All of them at once (off: every draw is made, every clear is whole, the
// overlay covers the screen; for tests that compare the pictures both ways).
void setDrawBoundsEnabled(bool enabled);
// Forgets what the targets hold: the next clear of each is whole.
void forgetDrawBounds();
// Records a draw that was made, into the framebuffer and viewport GL has
// bound now: a shadow or light-shaft draw widens the written rectangle of
// that target, if it is one cleared in part; a light-shaft draw in a colour
// that is not black (bright) widens the image's bright rectangle.
void noteDrawPlaced(int pass, const DrawPlacement& placement, bool bright);
// Whether drawMesh needs a draw's placement: to skip it, to note it, or to
// test it against a draw limit.
bool drawPlacementWanted();
// A pass whose draws can change what is seen of its target only within a
// rectangle (region: a placement on the target) limits them to it:
// drawWithinLimit then tells whether a draw's placement reaches it, and the
// rectangle a shadow draw writes is cut to it. A region covering Nothing
// leaves nothing to draw; a Whole one sets no limit. clearDrawLimit lifts
// it. The begin and end calls do the same and also scissor the draws
// between them to the rectangle (on the viewport). Used by the light-shaft
// image (black but where the glowing core lands) and the main shadow map
// (read only where the camera sees a surface).
void limitDraws(const DrawPlacement& region);
bool drawWithinLimit(const DrawPlacement& placement);
void clearDrawLimit();
void beginDrawLimit(const DrawPlacement& region);
void endDrawLimit();

// Where the part of a box (model space) that lies in the camera's view
// volume lands on another target: cameraClip and targetClip take model
// space to the camera's and to the target's clip space. Nothing when no
// part of the box is seen.
DrawPlacement placeSeenPart(const glm::mat4& cameraClip, const glm::mat4& targetClip, const glm::vec3& boxMin,
                            const glm::vec3& boxMax);
// The smallest placement holding both (a bound on the target for the
// draws of both).
DrawPlacement unitePlacements(const DrawPlacement& a, const DrawPlacement& b);
// A shadow target or the light-shaft image is cleared in part only while
// the part written since its last clear is at most this share of it; a
// larger part is cleared whole.
constexpr double partialClearLargestShare = 0.3;

// Where the light-shaft overlay can add light, in the image's texture
// coordinates (0..1), for the core at center and the overlay's density and
// sample count on an image imageSize texels wide.
struct OverlayRegion {
    // Nothing: the image is black, the overlay adds nothing anywhere;
    // Whole: no bound, the whole screen.
    Cover cover = Cover::Whole;
    glm::vec2 min{0.0f}, max{1.0f};
    // When bounded: the image's bright rectangle, a texel wider, in its
    // texture coordinates; outside it the image is black.
    glm::vec2 brightMin{0.0f}, brightMax{1.0f};
};
// The overlay's smear as ray_render.frag has it (density, sampleCount); a
// test reads the shader to keep them equal. The image's side is
// lightShaftImageSize (renderer.h).
constexpr float lightShaftDensity = 0.9f;
constexpr int lightShaftSampleCount = 12;
OverlayRegion lightShaftOverlayRegion(glm::vec2 center, float density, int sampleCount, int imageSize);
// Scissors the following draws to the region (within the viewport); the end
// call undoes it. Nothing happens for a whole region.
void beginOverlayScissor(const OverlayRegion& region);
void endOverlayScissor(const OverlayRegion& region);
