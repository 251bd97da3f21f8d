// The renderer: window and context start-up, shader programs, render
// targets, light matrices, the mesh-draw routine and actor drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Sphere;
class NxActor;
class NxShape;

enum RenderPass : int {
    PassShadow = 0,      // depth from a light into a shadow target
    PassLit = 1,         // the lit image
    PassRay = 2,         // flat colour, light-shaft source
    PassRayOverlay = 3,  // light-shaft overlay
    PassPicture = 4,     // textured picture tinted by drawColor
};

// ---- Sizes, fixed for the whole run. Every pass into the window is drawn
// for a window of this size; the render targets are square.
constexpr int gameWindowWidth = 1024;                                                 // pixels
constexpr int gameWindowHeight = 768;                                                 // pixels
constexpr float gameWindowAspect = float(gameWindowWidth) / float(gameWindowHeight);  // width / height
constexpr int shadowMapSize = 4096;        // texels a side: the main light's depth map
constexpr int glowShadowMapSize = 512;     // texels a side: each of the glow light's six depth maps
constexpr int cubeShadowMapSize = 256;     // texels a side: each face of the depth cube map (never drawn into)
constexpr int lightShaftImageSize = 1024;  // texels a side: the light-shaft source image and its depth buffer

// ---- Texture units the programs' samplers read. drawMesh binds the lit
// pass's colour and normal maps itself; the game core binds the render
// targets on theirs before the passes that sample them, and the picture
// before a PassPicture draw.
enum TextureUnit : int {
    UnitColorMap = 0,    // "TexSampler": the lit pass's colour map, or the picture
    UnitNormalMap = 1,   // "normalMapSampler"
    UnitLightShaft = 3,  // "TexSamplerRay": rayTexture, read by the overlay
    UnitShadowMap = 7,   // "ShadowMap": shadowTexture, read by the lit pass
    UnitGlowFace5 = 9,   // "ShadowMap5": glowShadowTexture[5] (9, not 15)
    UnitGlowFace0 = 10,  // "ShadowMap0" to "ShadowMap4": glow faces 0 to 4 on 10 to 14
    UnitGlowFace1 = 11,
    UnitGlowFace2 = 12,
    UnitGlowFace3 = 13,
    UnitGlowFace4 = 14,
};
// The unit of each glow face's depth map ("ShadowMap<face>"), faces 0 to 5.
constexpr TextureUnit glowFaceUnits[6] = {UnitGlowFace0, UnitGlowFace1, UnitGlowFace2,
                                          UnitGlowFace3, UnitGlowFace4, UnitGlowFace5};

// ---- Start-up and shutdown (window, context, GLEW, programs, start matrices).
void initGraphics();
void shutdownGraphics();
// Prints the pending GL error, if any (GL_INVALID_VALUE is consumed silently).
void reportGlError();
// Compiles the ten shaders and links the five programs (called by initGraphics).
void buildShaderPrograms();
// The file names of the ten shader sources, at the root of the run-time tree.
std::vector<const char*> shaderSourceFiles();
// Start-up GL state of the entry: depth test, clear colour black, back-face
// culling, and the perspective-correction hint where the context still has it.
void setStartUpGlState();
// A TGA picture (game path) as a new linearly filtered GL texture without
// mipmaps; the texture exists (without an image) even when the file is bad.
unsigned loadPictureTexture(const char* path);

// ---- GL names kept for the whole run.
extern unsigned simpleProgram, menuProgram, shadowProgram, rayProgram, rayRenderProgram;
// The ten shader objects, attached to their programs until shutdownGraphics deletes them.
extern unsigned rayRenderVertexShader, rayRenderFragmentShader, rayVertexShader, rayFragmentShader, shadowVertexShader,
    shadowFragmentShader, menuVertexShader, menuFragmentShader, simpleVertexShader, simpleFragmentShader;
extern unsigned shadowTexture, shadowFbo, cubeShadowTexture, cubeShadowFbo, rayTexture, rayFbo;
extern unsigned glowShadowTexture[6];
extern unsigned glowShadowFbo[6];

// ---- Render targets.
void loadFramebufferEntryPoints();
void createCubeShadowTarget();
void createShadowTarget();
void createGlowShadowTarget(int face);
void createRayTarget();
// Binds a framebuffer (0: the window).
void bindFramebuffer(unsigned framebuffer);
// Binds the framebuffer (0: the window, width x height pixels; a render
// target of that size) and clears its colour and/or depth (with the
// window's unused stencil). A shadow target and the light-shaft image are
// cleared only where draws wrote into them since their last clear, whatever
// was bound or set as the viewport in between: the rest still holds the
// clear value.
void clearTarget(unsigned framebuffer, int width, int height, bool color, bool depth);

// ---- Light matrices (see globals.h for the spaces).
void setLightView(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ);
void updateShadowMatrix();
void updateGlowShadowMatrix(unsigned face);

// ---- Drawing. modelMatrix must be set by the caller and is left as it is.
void drawMesh(unsigned colorTexture, unsigned normalTexture, const float* vertices, const float* normals,
              const float* texCoords, const float* tangents, const float* binormals, const float* basisNormals,
              const std::uint32_t* indices, int indexCount, int pass);
// The same with every field of one record (lets the renderer keep its GPU copy).
void drawMesh(const Sphere& model, int pass);
// Deletes the GPU copies of every record drawn so far (needs their context):
// for when the level's records are freed and replaced. A record drawn again
// is simply uploaded again.
void releaseModelCopies();
// Draws every actor of physicsScene in one pass (gathers its draws and
// makes them at once).
void drawAllActors(int pass);

// ---- A play frame's actor passes.
// The passes of a play frame that draw the actors, in the order it draws
// them: the main light's shadow map, the light-shaft image while the
// glowing ball shines, the lit image. The play frame and the renderer's
// test scene both go by this list.
struct FramePasses {
    int passes[3] = {};
    int count = 0;
    const int* begin() const { return passes; }
    const int* end() const { return passes + count; }
};
FramePasses frameActorPasses(bool glowShining);

// Every actor draw of one frame's passes, gathered before the first of them
// draws; owned by the frame, dropped at its end. Gathering reads the level
// getters, the poses and the clock as the passes would, one after another
// in their order (level 2's machinery moves at every button-model read, so
// the reads are those of drawing each pass in turn). Holds pointers into
// the level's records: it must not outlive the frame that gathered it.
class FrameDraws {
public:
    struct Passes;  // actor_draw.cpp
    FrameDraws();   // nothing gathered
    ~FrameDraws();
    FrameDraws(FrameDraws&&) noexcept;
    FrameDraws& operator=(FrameDraws&&) noexcept;
    FrameDraws(const FrameDraws&) = delete;
    FrameDraws& operator=(const FrameDraws&) = delete;
    // Gathered for the pass and not made yet.
    bool holds(int pass) const;

private:
    friend FrameDraws gatherFrameDraws(bool glowShining);
    friend void drawAllActors(FrameDraws& frame, int pass);
    std::unique_ptr<Passes> passes_;
};
// Gathers the draws of frameActorPasses(glowShining), in that order (the
// light-shaft image's in black: its scenery is black).
FrameDraws gatherFrameDraws(bool glowShining);
// Makes the draws the frame gathered for the pass (once; a pass it does not
// hold is gathered and drawn now, as drawAllActors(pass)). The main
// shadow map of a frame that holds the lit pass's draws is drawn only where
// the lit image can read it.
void drawAllActors(FrameDraws& frame, int pass);
// Draws every actor of physicsScene into one of the glow light's six depth
// maps: drawAllActors(PassShadow), less the glowing ball's shining core. The
// light sits inside the core, so the core would hide everything else from it.
void drawAllActorsFromGlowLight();
