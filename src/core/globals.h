// Game-wide state owned by the game core. Every subsystem that draws, steps
// or steers reads these; each is written by the code named in its comment.
// Matrices are column-major GLM mat4; positions are world space unless noted.
//
// What a run changes lives in one record, gameGlobals: its member
// initialisers are the values a freshly started game has (written nowhere
// else), and the names the code uses (gameState, frameTime...) are
// references to its members. resetGameGlobals() puts every one back, so
// a value added to the record is reset with the others.
#pragma once

#include <glm/glm.hpp>

#include "core/globals/level_table.h"
#include "core/menu_layout.h"
#include "models/sphere.h"

class DefaultMap;
class NxActor;
class NxPhysicsSDK;
class NxScene;

// Game states (gameState). Values are fixed and not contiguous.
enum GameState : int {
    StateIntro = 0,
    StateMenu = 1,
    StatePlay = 2,
    StateEnterMenu = 11,
    StateLoadLevel = 22,
};

// Menu stops (menuSelection).
enum MenuStop : int {
    MenuStart = 0,
    MenuLevelPanel = 1,
    MenuQuit = 2,
    MenuResume = 3,
};

struct GameGlobals {
    // ---- Pictures (GL texture names), loaded at start-up.
    unsigned introPicture = 0, endPicture = 0, logoPicture = 0, presentsPicture = 0, pressEnterPicture = 0;

    // ---- Sound sources (OpenAL names; 0 = none).
    unsigned introMusic = 0, menuMusic = 0;
    unsigned machineSounds[4] = {0, 0, 0, 0};
    unsigned transformerSounds[4] = {0, 0, 0, 0};

    // ---- Per level, entry N for row N of the level table: the picture shown
    // while it loads (GL texture name) and its music (OpenAL source).
    unsigned levelPictures[levelCount] = {};
    unsigned levelMusic[levelCount] = {};

    // ---- Shader uniforms.
    glm::mat4 projectionMatrix{1.0f};       // camera: eye -> clip
    glm::mat4 viewMatrix{1.0f};             // camera: world -> eye
    glm::mat4 modelMatrix{1.0f};            // model -> world; identity between draws
    glm::mat4 textureMatrix{1.0f};          // camera eye -> main shadow map texture coords
    glm::mat4 lightViewMatrix{1.0f};        // world -> light eye
    glm::mat4 lightProjectionMatrix{1.0f};  // light eye -> light clip
    glm::mat4 glowTextureMatrix[6] = {      // camera eye -> glow face N texture coords
        glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f)};
    glm::vec3 lightPosition{120.0f, 160.0f, 110.0f};  // main light
    glm::vec4 lightColor{1.0f, 1.0f, 1.0f, 1.0f};     // constant
    glm::vec4 ambientColor{0.1f, 0.1f, 0.1f, 1.0f};   // constant
    glm::vec4 drawColor{0.1f, 0.1f, 0.1f, 1.0f};      // tint of pictures and the ray pass
    glm::vec4 litColor{1.0f, 1.0f, 1.0f, 1.0f};       // tint of the lit pass
    glm::vec3 glowLightPosition{4.0f, 8.0f, 3.0f};
    glm::vec4 glowLightColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 glowAmbientColor{0.3f, 0.3f, 0.0f, 1.0f};
    int textureFilterMode = 2;  // 1 nearest, 2 linear, 3 nearest-mipmap, 4 linear-mipmap
    bool wireframe = false;

    // ---- Frame loop and states.
    int gameState = StateIntro;  // a GameState value
    double lastTickTime = 0;     // seconds, clock of the last 10 Hz tick
    int frameCount = 0;          // frames since the last frame-rate line
    double lastFpsTime = 0;      // seconds, clock of the last frame-rate line
    bool showFps = false;

    // ---- Intro.
    double introStartTime = 0;  // seconds, clock at the end of start-up
    double introVolume = 1.0;   // intro music gain during the menu cross-fade
    double pictureFade = 1.0;
    double pressEnterPulse = 0;
    bool pulseFalling = false;
    bool assetsLoaded = false;
    Sphere* menuObjectModel = nullptr;  // ball or crate on the menu pedestal

    // ---- Menu.
    int menuSelection = MenuStart;  // a MenuStop value
    bool menuAnimating = false;
    int menuAnimFrame = 0;  // frames done in the current move, 0..250
    glm::vec3 menuDelta{0.0f};
    float menuBaseY = 0;
    bool menuSwapToCrate = false;
    glm::vec3 menuLookAt = menu_layout::restLookAt;
    bool panelTrigger = false, panelBusy = false, panelOut = false;
    // A level refused at its start goes back to the menu; its key, maybe
    // still held from that start, starts it again only once the menu has
    // seen the key released. By the level's row.
    bool levelKeyAwaitingRelease[levelCount] = {};

    // ---- Levels and play.
    int currentLevel = 1;              // a level number of the level table
    DefaultMap* currentMap = nullptr;  // owned; replaced (and freed) at each level start
    bool levelActive = false;
    bool glowMode = false;
    glm::vec3 ballPosition{0.0f};  // current ball, world space
    LevelGeometry levelGeometry;

    // ---- Ball control.
    NxActor* currentBall = nullptr;
    float stickyFactor = 1.0f, gforceFactor = 1.0f, glowFactor = 1.0f;
    float gforceStrength = 150.0f;
    bool stickFlag = false;
    double stickyCountdown = 0;  // lift budget, lowered 0.1 per tick
    double lastLiftTime = 0;     // seconds

    // ---- Camera and mouse.
    float cameraYaw = 0;            // pixels of horizontal mouse travel
    float cameraPitch = 0;          // pixels, -200..800
    float desiredDistance = 10.0f;  // 3..35
    float currentDistance = 10.0f;
    glm::vec3 cameraOffset{10.0f, 10.0f, 10.0f};  // eye minus ball, world space
    glm::vec3 eyePosition{32.1f, -8.2f, 4.8f};    // world space
    int windowWidth = 1024, windowHeight = 768;
    float lastMouseX = 0, lastMouseY = 0;
    int mouseDeltaX = 0, mouseDeltaY = 0;

    // ---- Physics world.
    NxPhysicsSDK* physicsSdk = nullptr;
    NxScene* physicsScene = nullptr;
    NxActor* levelMeshActor = nullptr;
    NxActor* gforceBall = nullptr;
    NxActor* glowBall = nullptr;
    NxActor* stickyBall = nullptr;
    float frameTime = 1.0f / 60.0f;  // seconds of the last physics step, 1/60 before the first
};
extern GameGlobals gameGlobals;

// Every value of gameGlobals back to a freshly started game's. Pointers are
// set to null, not freed: whoever made the level object or the scene frees it.
void resetGameGlobals();

// ---- Model records: constructed empty before main, live for the whole run
// (not part of gameGlobals: they own what start-up loads into them).
extern Sphere screenQuadModel;
extern Sphere stickyBallModel, gforceBallModel, glowBallModel, glowCoreModel;
extern Sphere grossePresseModel, kleinePresse2Model, kleinesRadModel, waende2Model, podestInnenModel, podModel,
    enginesModel, engineoben1Model, textlolModel, energyModel, scheibeModel, selectModel, kiste1Model, kugel1Model;

// ---- The menu's camera stops, constant.
extern const glm::vec3 menuCameraStops[4];

// ---- The code's names for the values of gameGlobals.
inline auto& introPicture = gameGlobals.introPicture;
inline auto& endPicture = gameGlobals.endPicture;
inline auto& logoPicture = gameGlobals.logoPicture;
inline auto& presentsPicture = gameGlobals.presentsPicture;
inline auto& pressEnterPicture = gameGlobals.pressEnterPicture;
inline auto& introMusic = gameGlobals.introMusic;
inline auto& menuMusic = gameGlobals.menuMusic;
inline auto& machineSounds = gameGlobals.machineSounds;
inline auto& transformerSounds = gameGlobals.transformerSounds;
inline auto& levelPictures = gameGlobals.levelPictures;
inline auto& levelMusic = gameGlobals.levelMusic;
inline auto& projectionMatrix = gameGlobals.projectionMatrix;
inline auto& viewMatrix = gameGlobals.viewMatrix;
inline auto& modelMatrix = gameGlobals.modelMatrix;
inline auto& textureMatrix = gameGlobals.textureMatrix;
inline auto& lightViewMatrix = gameGlobals.lightViewMatrix;
inline auto& lightProjectionMatrix = gameGlobals.lightProjectionMatrix;
inline auto& glowTextureMatrix = gameGlobals.glowTextureMatrix;
inline auto& lightPosition = gameGlobals.lightPosition;
inline auto& lightColor = gameGlobals.lightColor;
inline auto& ambientColor = gameGlobals.ambientColor;
inline auto& drawColor = gameGlobals.drawColor;
inline auto& litColor = gameGlobals.litColor;
inline auto& glowLightPosition = gameGlobals.glowLightPosition;
inline auto& glowLightColor = gameGlobals.glowLightColor;
inline auto& glowAmbientColor = gameGlobals.glowAmbientColor;
inline auto& textureFilterMode = gameGlobals.textureFilterMode;
inline auto& wireframe = gameGlobals.wireframe;
inline auto& gameState = gameGlobals.gameState;
inline auto& lastTickTime = gameGlobals.lastTickTime;
inline auto& frameCount = gameGlobals.frameCount;
inline auto& lastFpsTime = gameGlobals.lastFpsTime;
inline auto& showFps = gameGlobals.showFps;
inline auto& introStartTime = gameGlobals.introStartTime;
inline auto& introVolume = gameGlobals.introVolume;
inline auto& pictureFade = gameGlobals.pictureFade;
inline auto& pressEnterPulse = gameGlobals.pressEnterPulse;
inline auto& pulseFalling = gameGlobals.pulseFalling;
inline auto& assetsLoaded = gameGlobals.assetsLoaded;
inline auto& menuObjectModel = gameGlobals.menuObjectModel;
inline auto& menuSelection = gameGlobals.menuSelection;
inline auto& menuAnimating = gameGlobals.menuAnimating;
inline auto& menuAnimFrame = gameGlobals.menuAnimFrame;
inline auto& menuDelta = gameGlobals.menuDelta;
inline auto& menuBaseY = gameGlobals.menuBaseY;
inline auto& menuSwapToCrate = gameGlobals.menuSwapToCrate;
inline auto& menuLookAt = gameGlobals.menuLookAt;
inline auto& panelTrigger = gameGlobals.panelTrigger;
inline auto& panelBusy = gameGlobals.panelBusy;
inline auto& panelOut = gameGlobals.panelOut;
inline auto& levelKeyAwaitingRelease = gameGlobals.levelKeyAwaitingRelease;
inline auto& currentLevel = gameGlobals.currentLevel;
inline auto& currentMap = gameGlobals.currentMap;
inline auto& levelActive = gameGlobals.levelActive;
inline auto& glowMode = gameGlobals.glowMode;
inline auto& ballPosition = gameGlobals.ballPosition;
inline auto& levelGeometry = gameGlobals.levelGeometry;
inline auto& currentBall = gameGlobals.currentBall;
inline auto& stickyFactor = gameGlobals.stickyFactor;
inline auto& gforceFactor = gameGlobals.gforceFactor;
inline auto& glowFactor = gameGlobals.glowFactor;
inline auto& gforceStrength = gameGlobals.gforceStrength;
inline auto& stickFlag = gameGlobals.stickFlag;
inline auto& stickyCountdown = gameGlobals.stickyCountdown;
inline auto& lastLiftTime = gameGlobals.lastLiftTime;
inline auto& cameraYaw = gameGlobals.cameraYaw;
inline auto& cameraPitch = gameGlobals.cameraPitch;
inline auto& desiredDistance = gameGlobals.desiredDistance;
inline auto& currentDistance = gameGlobals.currentDistance;
inline auto& cameraOffset = gameGlobals.cameraOffset;
inline auto& eyePosition = gameGlobals.eyePosition;
inline auto& windowWidth = gameGlobals.windowWidth;
inline auto& windowHeight = gameGlobals.windowHeight;
inline auto& lastMouseX = gameGlobals.lastMouseX;
inline auto& lastMouseY = gameGlobals.lastMouseY;
inline auto& mouseDeltaX = gameGlobals.mouseDeltaX;
inline auto& mouseDeltaY = gameGlobals.mouseDeltaY;
inline auto& physicsSdk = gameGlobals.physicsSdk;
inline auto& physicsScene = gameGlobals.physicsScene;
inline auto& levelMeshActor = gameGlobals.levelMeshActor;
inline auto& gforceBall = gameGlobals.gforceBall;
inline auto& glowBall = gameGlobals.glowBall;
inline auto& stickyBall = gameGlobals.stickyBall;
inline auto& frameTime = gameGlobals.frameTime;

// ---- Ball pushes (ball control and the headless playthroughs share them).
// The play frame's push on the current ball: mass x unit direction x
// pushScale x the ball's push factor (x frameTime inside pushActor).
constexpr float pushScale = 500.0f;  // acceleration per unit push factor
// The push factor of a ball: the sticky or glowing ball's own, else the heavy ball's.
inline float pushFactorOf(const NxActor* ball) {
    if (ball == stickyBall) return stickyFactor;
    if (ball == glowBall) return glowFactor;
    return gforceFactor;
}
