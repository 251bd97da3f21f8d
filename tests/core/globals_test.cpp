// The game-wide state's reset: after a test has changed every global,
// resetGameGlobals() gives back a freshly started game's values, and every
// global core/globals.h declares is either reset or named here as kept.
#include "core/globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A global of plain bytes: its name, where it lives and how big it is.
struct Global {
    const char* name;
    void* address;
    std::size_t size;
};
#define QV_GLOBAL(name) \
    Global { #name, static_cast < void*>(&name), sizeof name }

// Every global of plain bytes in core/globals.h (levelGeometry, with its
// vectors, is checked on its own).
const std::vector<Global> plainGlobals = {
    QV_GLOBAL(introPicture),      QV_GLOBAL(level1Picture),     QV_GLOBAL(level2Picture),
    QV_GLOBAL(level3Picture),     QV_GLOBAL(endPicture),        QV_GLOBAL(logoPicture),
    QV_GLOBAL(presentsPicture),   QV_GLOBAL(pressEnterPicture), QV_GLOBAL(introMusic),
    QV_GLOBAL(menuMusic),         QV_GLOBAL(level1Music),       QV_GLOBAL(level2Music),
    QV_GLOBAL(level3Music),       QV_GLOBAL(machineSounds),     QV_GLOBAL(transformerSounds),
    QV_GLOBAL(projectionMatrix),  QV_GLOBAL(viewMatrix),        QV_GLOBAL(modelMatrix),
    QV_GLOBAL(textureMatrix),     QV_GLOBAL(lightViewMatrix),   QV_GLOBAL(lightProjectionMatrix),
    QV_GLOBAL(glowTextureMatrix), QV_GLOBAL(lightPosition),     QV_GLOBAL(lightColor),
    QV_GLOBAL(ambientColor),      QV_GLOBAL(drawColor),         QV_GLOBAL(litColor),
    QV_GLOBAL(glowLightPosition), QV_GLOBAL(glowLightColor),    QV_GLOBAL(glowAmbientColor),
    QV_GLOBAL(textureFilterMode), QV_GLOBAL(wireframe),         QV_GLOBAL(gameState),
    QV_GLOBAL(lastTickTime),      QV_GLOBAL(frameCount),        QV_GLOBAL(lastFpsTime),
    QV_GLOBAL(showFps),           QV_GLOBAL(introStartTime),    QV_GLOBAL(introVolume),
    QV_GLOBAL(pictureFade),       QV_GLOBAL(pressEnterPulse),   QV_GLOBAL(pulseFalling),
    QV_GLOBAL(assetsLoaded),      QV_GLOBAL(menuObjectModel),   QV_GLOBAL(menuSelection),
    QV_GLOBAL(menuAnimating),     QV_GLOBAL(menuAnimFrame),     QV_GLOBAL(menuDelta),
    QV_GLOBAL(menuBaseY),         QV_GLOBAL(menuSwapToCrate),   QV_GLOBAL(menuLookAt),
    QV_GLOBAL(panelTrigger),      QV_GLOBAL(panelBusy),         QV_GLOBAL(panelOut),
    QV_GLOBAL(currentLevel),      QV_GLOBAL(currentMap),        QV_GLOBAL(levelActive),
    QV_GLOBAL(glowMode),          QV_GLOBAL(ballPosition),      QV_GLOBAL(currentBall),
    QV_GLOBAL(stickyFactor),      QV_GLOBAL(gforceFactor),      QV_GLOBAL(glowFactor),
    QV_GLOBAL(gforceStrength),    QV_GLOBAL(stickFlag),         QV_GLOBAL(stickyCountdown),
    QV_GLOBAL(lastLiftTime),      QV_GLOBAL(cameraYaw),         QV_GLOBAL(cameraPitch),
    QV_GLOBAL(desiredDistance),   QV_GLOBAL(currentDistance),   QV_GLOBAL(cameraOffset),
    QV_GLOBAL(eyePosition),       QV_GLOBAL(windowWidth),       QV_GLOBAL(windowHeight),
    QV_GLOBAL(lastMouseX),        QV_GLOBAL(lastMouseY),        QV_GLOBAL(mouseDeltaX),
    QV_GLOBAL(mouseDeltaY),       QV_GLOBAL(physicsSdk),        QV_GLOBAL(physicsScene),
    QV_GLOBAL(levelMeshActor),    QV_GLOBAL(gforceBall),        QV_GLOBAL(glowBall),
    QV_GLOBAL(stickyBall),        QV_GLOBAL(frameTime),
};

// Globals that no reset touches, and why: the model records own what
// start-up loaded into them, the camera stops are constant, gameGlobals is
// the record itself.
const std::set<std::string> keptGlobals = {
    "screenQuadModel",   "stickyBallModel",    "gforceBallModel",  "glowBallModel", "glowCoreModel",
    "grossePresseModel", "kleinePresse2Model", "kleinesRadModel",  "waende2Model",  "podestInnenModel",
    "podModel",          "enginesModel",       "engineoben1Model", "textlolModel",  "energyModel",
    "scheibeModel",      "selectModel",        "kiste1Model",      "kugel1Model",   "menuCameraStops",
    "gameGlobals"};

// The bytes of every plain global as this process started: a freshly
// started game, since no test has run yet.
std::vector<std::vector<unsigned char>> freshBytes;

class FreshGame : public ::testing::Environment {
public:
    void SetUp() override {
        for (const Global& global : plainGlobals) {
            const auto* bytes = static_cast<const unsigned char*>(global.address);
            freshBytes.emplace_back(bytes, bytes + global.size);
        }
    }
};
const auto* freshGame = ::testing::AddGlobalTestEnvironment(new FreshGame);

// Every name of a variable that globals.h declares at namespace scope: each
// `extern ...;` declaration (one or more names) and each `inline auto& name`.
std::set<std::string> declaredGlobals(const std::string& header) {
    std::string text;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) text += line.substr(0, line.find("//")) + "\n";
    std::set<std::string> names;
    const std::regex inlineName(R"(inline\s+auto\s*&\s*(\w+)\s*=)");
    for (std::sregex_iterator it(text.begin(), text.end(), inlineName), end; it != end; ++it) names.insert((*it)[1]);
    const std::regex externDeclaration(R"(\bextern\s+([^;]*);)");
    const std::regex lastName(R"((\w+)\s*(\[[^\]]*\]\s*)*$)");
    for (std::sregex_iterator it(text.begin(), text.end(), externDeclaration), end; it != end; ++it) {
        std::istringstream declarators((*it)[1].str());
        for (std::string declarator; std::getline(declarators, declarator, ',');) {
            std::smatch name;
            if (std::regex_search(declarator, name, lastName)) names.insert(name[1]);
        }
    }
    return names;
}

TEST(GameGlobals, ResetGivesBackAFreshGameAfterEveryGlobalChanged) {
    ASSERT_EQ(freshBytes.size(), plainGlobals.size());
    // Change every byte of every global (a bool stays a bool), and the level geometry.
    for (const Global& global : plainGlobals) {
        auto* bytes = static_cast<unsigned char*>(global.address);
        for (std::size_t i = 0; i < global.size; ++i) bytes[i] ^= 1;
    }
    levelGeometry.coords = {1.0, 2.0, 3.0};
    levelGeometry.vertices = {1.0f, 2.0f, 3.0f};
    levelGeometry.indices = {0};
    levelGeometry.vertexCount = 1;

    resetGameGlobals();

    for (std::size_t g = 0; g < plainGlobals.size(); ++g)
        EXPECT_EQ(std::memcmp(plainGlobals[g].address, freshBytes[g].data(), plainGlobals[g].size), 0)
            << plainGlobals[g].name << " is not back to its load value";
    EXPECT_TRUE(levelGeometry.coords.empty());
    EXPECT_TRUE(levelGeometry.vertices.empty());
    EXPECT_TRUE(levelGeometry.indices.empty());
    EXPECT_EQ(levelGeometry.vertexCount, 0);
}

TEST(GameGlobals, EveryGlobalTheHeaderDeclaresIsResetOrKeptOnPurpose) {
    std::ifstream file(QV_SOURCE_TREE "/core/globals.h");
    ASSERT_TRUE(file) << "cannot read core/globals.h";
    std::stringstream header;
    header << file.rdbuf();
    const std::set<std::string> declared = declaredGlobals(header.str());
    ASSERT_GT(declared.size(), plainGlobals.size());

    std::set<std::string> checked(keptGlobals);
    checked.insert("levelGeometry");
    for (const Global& global : plainGlobals) checked.insert(global.name);
    for (const std::string& name : declared)
        EXPECT_TRUE(checked.count(name) != 0)
            << name << " is declared in core/globals.h but not checked here: make it a member of GameGlobals "
            << "(so resetGameGlobals resets it) and add it to plainGlobals, or to keptGlobals with the reason";
    for (const std::string& name : checked)
        EXPECT_TRUE(declared.count(name) != 0) << name << " is checked here but no longer declared";
}

}  // namespace
