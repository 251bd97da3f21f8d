// The renderer: window and context start-up, shader programs, render
// targets, light matrices, the mesh-draw routine and actor drawing.
#pragma once

#include <cstdint>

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
// Clears the bound framebuffer's colour and/or depth (with the window's
// unused stencil). A shadow target and the light-shaft image are cleared
// only where their draws wrote since their last clear: the rest still holds
// the clear value.
void clearBoundTarget(bool color, bool depth);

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
// Draws every actor of physicsScene in one pass: the draws gathered for it
// by gatherActorDraws, if any are waiting, else gathered now.
void drawAllActors(int pass);
// Gathers every actor's draws for one pass (PassShadow, PassLit or PassRay;
// others are ignored) without drawing: the level getters, the poses and the
// clock are read now, as drawAllActors(pass) would read them. The next
// drawAllActors(pass) of this frame makes exactly these draws. When the lit
// pass's draws are waiting, the main light's shadow map is drawn only where
// they can read it. A frame gathers its passes in the order it draws them.
void gatherActorDraws(int pass);
// Draws every actor of physicsScene into one of the glow light's six depth
// maps: drawAllActors(PassShadow), less the glowing ball's shining core. The
// light sits inside the core, so the core would hide everything else from it.
void drawAllActorsFromGlowLight();
