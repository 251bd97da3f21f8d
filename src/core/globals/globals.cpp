#include "core/globals.h"
#include "core/menu_layout.h"

Sphere screenQuadModel;
Sphere stickyBallModel, gforceBallModel, glowBallModel, glowCoreModel;
Sphere grossePresseModel, kleinePresse2Model, kleinesRadModel, waende2Model, podestInnenModel, podModel,
    enginesModel, engineoben1Model, textlolModel, energyModel, scheibeModel, selectModel, kiste1Model, kugel1Model;

unsigned introPicture, level1Picture, level2Picture, level3Picture, endPicture, logoPicture, presentsPicture,
    pressEnterPicture;

unsigned introMusic, menuMusic, level1Music, level2Music, level3Music;
unsigned machineSounds[4];
unsigned transformerSounds[4];

glm::mat4 projectionMatrix{1.0f};
glm::mat4 viewMatrix{1.0f};
glm::mat4 modelMatrix{1.0f};
glm::mat4 textureMatrix{1.0f};
glm::mat4 lightViewMatrix{1.0f};
glm::mat4 lightProjectionMatrix{1.0f};
glm::mat4 glowTextureMatrix[6] = {glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f),
                                  glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f)};
glm::vec3 lightPosition{120.0f, 160.0f, 110.0f};
glm::vec4 lightColor{1.0f, 1.0f, 1.0f, 1.0f};
glm::vec4 ambientColor{0.1f, 0.1f, 0.1f, 1.0f};
glm::vec4 drawColor{0.1f, 0.1f, 0.1f, 1.0f};
glm::vec4 litColor{1.0f, 1.0f, 1.0f, 1.0f};
glm::vec3 glowLightPosition{4.0f, 8.0f, 3.0f};
glm::vec4 glowLightColor{0.0f, 0.0f, 0.0f, 1.0f};
glm::vec4 glowAmbientColor{0.3f, 0.3f, 0.0f, 1.0f};
int textureFilterMode = 2;
bool wireframe = false;

int gameState = StateIntro;
double lastTickTime = 0;
int frameCount = 0;
double lastFpsTime = 0;
bool showFps = false;

double introStartTime = 0;
double introVolume = 1.0;
double pictureFade = 1.0;
double pressEnterPulse = 0;
bool pulseFalling = false;
bool assetsLoaded = false;
Sphere* menuObjectModel = nullptr;

const glm::vec3 menuCameraStops[4] = {menu_layout::cameraStops[0], menu_layout::cameraStops[1],
                                      menu_layout::cameraStops[2], menu_layout::cameraStops[3]};
int menuSelection = MenuStart;
bool menuAnimating = false;
int menuAnimFrame = 0;
glm::vec3 menuDelta{0.0f};
float menuBaseY = 0;
bool menuSwapToCrate = false;
glm::vec3 menuLookAt = menu_layout::restLookAt;
bool panelTrigger = false, panelBusy = false, panelOut = false;

int currentLevel = 1;
DefaultMap* currentMap = nullptr;
bool levelActive = false;
bool glowMode = false;
glm::vec3 ballPosition{0.0f};
LevelGeometry levelGeometry;

NxActor* currentBall = nullptr;
float stickyFactor = 1.0f, gforceFactor = 1.0f, glowFactor = 1.0f;
float gforceStrength = 150.0f;
bool stickFlag = false;
double stickyCountdown = 0;
double lastLiftTime = 0;

float cameraYaw = 0, cameraPitch = 0;
float desiredDistance = 10.0f;
float currentDistance = 10.0f;
glm::vec3 cameraOffset{10.0f, 10.0f, 10.0f};
glm::vec3 eyePosition{32.1f, -8.2f, 4.8f};
int windowWidth = 1024, windowHeight = 768;
float lastMouseX = 0, lastMouseY = 0;
int mouseDeltaX = 0, mouseDeltaY = 0;

NxPhysicsSDK* physicsSdk = nullptr;
NxScene* physicsScene = nullptr;
NxActor* levelMeshActor = nullptr;
NxActor* gforceBall = nullptr;
NxActor* glowBall = nullptr;
NxActor* stickyBall = nullptr;
float frameTime = 1.0f / 60.0f;
