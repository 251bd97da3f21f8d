// The game's start-up, in a fixed order: the screen quad, the window and
// context, the render targets, the callbacks, the pictures, the glow light's
// matrices, sound and the intro music; then the intro state.
#include "core/start_up.h"

#include "core/game_sounds.h"
#include "core/globals.h"
#include "core/globals/level_table.h"
#include "core/play_services.h"
#include "core/states.h"
#include "models/models.h"
#include "platform/window/window.h"
#include "render/renderer.h"
#include "sound/sound.h"

namespace {

// The pictures besides the levels' own, loaded as GL textures after those
// (the intro's first, before them).
struct PictureFile {
    unsigned* texture;
    const char* path;
};
const PictureFile kIntroPicture = {&introPicture, "Common\\intropic.tga"};
const PictureFile kLaterPictures[] = {
    {&endPicture, "Common\\ENDE.tga"},
    {&logoPicture, "Common\\Prelvox.tga"},
    {&presentsPicture, "Common\\presents.tga"},
    {&pressEnterPicture, "Common\\pressenter.tga"},
};

constexpr int kGlowFaceCount = 6;

}  // namespace

const StateFrames gameStateFrames = {introFrame, enterMenuFrame, menuFrame, loadLevelFrame, playFrame};

void startUp() {
    using namespace glfw2;
    // The layer remembers this and hides the cursor when the window opens.
    glfwDisable(GLFW_MOUSE_CURSOR);

    // Before any window: the loader's camera and debug calls find no context
    // and do nothing. Its texture ids stay 0; pictures are bound in their place.
    loadModel(&screenQuadModel, "Common\\planebb.fbx");

    initGraphics();  // ends the process when no window, context or GLEW

    loadFramebufferEntryPoints();
    createCubeShadowTarget();
    createShadowTarget();
    for (int face = 0; face < kGlowFaceCount; ++face) createGlowShadowTarget(face);
    createRayTarget();

    modelMatrix = glm::mat4(1.0f);
    setStartUpGlState();

    // The size callback runs at once with the window's size, so the first
    // viewport, projection and view exist before the first frame.
    glfwSetWindowSizeCallback(onWindowSize);
    glfwSetMouseWheelCallback(onMouseWheel);
    glfwSetMousePosCallback(onMouseMove);
    glfwSetKeyCallback(onKey);

    // The intro composes its transforms on these.
    viewMatrix = glm::mat4(1.0f);
    modelMatrix = glm::mat4(1.0f);

    *kIntroPicture.texture = loadPictureTexture(kIntroPicture.path);
    for (const LevelRow& level : levelTable) levelPictures[levelIndex(level)] = loadPictureTexture(level.pictureFile);
    for (const PictureFile& picture : kLaterPictures) *picture.texture = loadPictureTexture(picture.path);

    // The glow light's shadow matrices, valid until the glowing ball first shines.
    setLightView(glowLightPosition.x, glowLightPosition.y, glowLightPosition.z, glowLightPosition.x - 1.0f,
                 glowLightPosition.y, glowLightPosition.z);
    for (int face = 0; face < kGlowFaceCount; ++face) updateGlowShadowMatrix(static_cast<unsigned>(face));

    initAudio();  // on failure prints its line; the game runs silent
    PlayServices& services = playServices();
    startUpMusic(services);  // the five music sources; level musics at gain 0.3

    // The intro clock starts after all start-up loading.
    introStartTime = glfwGetTime();
    services.playLooped(introMusic);

    introVolume = 1.0;
    frameCount = 0;
    lastTickTime = 0;
    lastLiftTime = 0;
    gameState = StateIntro;
}
