// Game-wide state owned by the game core. Every subsystem that draws, steps
// or steers reads these; each is written by the code named in its comment.
// Matrices are column-major GLM mat4; positions are world space unless noted.
#pragma once

#include <glm/glm.hpp>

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

// ---- Model records: constructed empty before main, live for the whole run.
extern Sphere screenQuadModel;
extern Sphere stickyBallModel, gforceBallModel, glowBallModel, glowCoreModel;
extern Sphere grossePresseModel, kleinePresse2Model, kleinesRadModel, waende2Model, podestInnenModel, podModel,
    enginesModel, engineoben1Model, textlolModel, energyModel, scheibeModel, selectModel, kiste1Model, kugel1Model;

// ---- Pictures (GL texture names), loaded at start-up.
extern unsigned introPicture, level1Picture, level2Picture, level3Picture, endPicture, logoPicture,
    presentsPicture, pressEnterPicture;

// ---- Sound sources (OpenAL names; 0 = none).
extern unsigned introMusic, menuMusic, level1Music, level2Music, level3Music;
extern unsigned machineSounds[4];
extern unsigned transformerSounds[4];

// ---- Shader uniforms.
extern glm::mat4 projectionMatrix;       // camera: eye -> clip
extern glm::mat4 viewMatrix;             // camera: world -> eye
extern glm::mat4 modelMatrix;            // model -> world; identity between draws
extern glm::mat4 textureMatrix;          // camera eye -> main shadow map texture coords
extern glm::mat4 lightViewMatrix;        // world -> light eye
extern glm::mat4 lightProjectionMatrix;  // light eye -> light clip
extern glm::mat4 glowTextureMatrix[6];   // camera eye -> glow face N texture coords
extern glm::vec3 lightPosition;          // main light, (120, 160, 110) at load
extern glm::vec4 lightColor;             // (1, 1, 1, 1), constant
extern glm::vec4 ambientColor;           // (0.1, 0.1, 0.1, 1), constant
extern glm::vec4 drawColor;              // tint of pictures and the ray pass
extern glm::vec4 litColor;               // tint of the lit pass
extern glm::vec3 glowLightPosition;      // (4, 8, 3) at load
extern glm::vec4 glowLightColor;         // (0, 0, 0, 1) at load
extern glm::vec4 glowAmbientColor;       // (0.3, 0.3, 0, 1) at load
extern int textureFilterMode;            // 1 nearest, 2 linear, 3 nearest-mipmap, 4 linear-mipmap
extern bool wireframe;

// ---- Frame loop and states.
extern int gameState;          // a GameState value
extern double lastTickTime;    // seconds, clock of the last 10 Hz tick
extern int frameCount;         // frames since the last frame-rate line
extern double lastFpsTime;     // seconds, clock of the last frame-rate line
extern bool showFps;

// ---- Intro.
extern double introStartTime;  // seconds, clock at the end of start-up
extern double introVolume;     // intro music gain during the menu cross-fade
extern double pictureFade;
extern double pressEnterPulse;
extern bool pulseFalling;
extern bool assetsLoaded;
extern Sphere* menuObjectModel;  // ball or crate on the menu pedestal

// ---- Menu.
extern const glm::vec3 menuCameraStops[4];
extern int menuSelection;  // a MenuStop value
extern bool menuAnimating;
extern int menuAnimFrame;  // frames done in the current move, 0..250
extern glm::vec3 menuDelta;
extern float menuBaseY;
extern bool menuSwapToCrate;
extern glm::vec3 menuLookAt;
extern bool panelTrigger, panelBusy, panelOut;

// ---- Levels and play.
extern int currentLevel;        // 1..3
extern DefaultMap* currentMap;  // owned; replaced (and freed) at each level start
extern bool levelActive;
extern bool glowMode;
extern glm::vec3 ballPosition;  // current ball, world space
extern LevelGeometry levelGeometry;

// ---- Ball control.
extern NxActor* currentBall;
extern float stickyFactor, gforceFactor, glowFactor;
extern float gforceStrength;
extern bool stickFlag;
extern double stickyCountdown;  // lift budget, lowered 0.1 per tick
extern double lastLiftTime;     // seconds

// ---- Camera and mouse.
extern float cameraYaw;         // pixels of horizontal mouse travel
extern float cameraPitch;       // pixels, -200..800
extern float desiredDistance;   // 3..35
extern float currentDistance;
extern glm::vec3 cameraOffset;  // eye minus ball, world space
extern glm::vec3 eyePosition;   // world space
extern int windowWidth, windowHeight;
extern float lastMouseX, lastMouseY;
extern int mouseDeltaX, mouseDeltaY;

// ---- Physics world.
extern NxPhysicsSDK* physicsSdk;
extern NxScene* physicsScene;
extern NxActor* levelMeshActor;
extern NxActor* gforceBall;
extern NxActor* glowBall;
extern NxActor* stickyBall;
extern float frameTime;  // seconds of the last physics step, 1/60 before the first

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
