// Pictures of the real game that come out the same on every run: the menu
// hall at each of its four stops and half-way through a move, the start
// view of each level of the level table, with the glowing ball shining on
// Level 1, and Level 1's button, button spur and bridge entry with the heavy
// ball placed there and the camera turned towards each. The clock stands
// still and no physics step runs, so two builds that draw alike write the
// same bytes. To check that a change leaves the pictures as they
// were, run it from the run-time tree before and after and compare:
//
//   (cd build/data && ../tools/scene_shots /tmp/before)
//   ... change, rebuild ...
//   (cd build/data && ../tools/scene_shots /tmp/after)
//   diff -r /tmp/before /tmp/after
//
// Each picture is written as <scene>.ppm (binary, top row first).
#include <GL/glew.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/globals/level_table.h"
#include "core/intro.h"
#include "core/menu.h"
#include "core/play_services.h"
#include "core/start_up.h"
#include "core/states.h"
#include "forwarding_services.h"
#include "physics/physics_world.h"
#include "platform/window/window.h"

namespace {

// A place of a level seen with the heavy ball put there: camera yaw and
// pitch in mouse pixels (half a degree and a tenth of a degree per pixel)
// and the camera's distance.
struct PlacedView {
    const char* scene;
    glm::vec3 ball;
    float yaw, pitch, distance;
};
const PlacedView levelOneViews[] = {
    // The button beside the bridge slot, from the north-west, the bridge still in the slot.
    {"level1_button", {-15.6f, 1.5f, -60.0f}, 135.0f, 350.0f, 12.0f},
    // The spur from its south end, looking north along the west rail.
    {"level1_spur", {-24.0f, 1.5f, -50.0f}, 180.0f + 360.0f, 300.0f, 12.0f},
    // The bridge slot's north end between the curb and the start pad's rail, from the pad.
    {"level1_bridge_entry", {-11.35f, 1.5f, 3.0f}, 180.0f, 300.0f, 10.0f},
};

constexpr int kWidth = 1024, kHeight = 768;
constexpr double kStillClock = 12.5;  // seconds: the wheels stand at one angle

// The game's services with keys held by the harness and no physics step, so
// the scene stands still; the frame is read just before its swap.
class StillServices : public ForwardingPlayServices {
public:
    explicit StillServices(PlayServices& game) : ForwardingPlayServices(game) {}
    std::set<int> heldKeys;
    std::vector<unsigned char> frame;

    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void waitForResults() override {}
    void stepPhysics() override {}
    void swapBuffers() override {
        frame.assign(size_t(kWidth) * kHeight * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
        ForwardingPlayServices::swapBuffers();
    }
};

bool writePicture(const std::string& folder, const char* scene, const std::vector<unsigned char>& rgb) {
    const std::string path = folder + "/" + scene + ".ppm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || rgb.size() != size_t(kWidth) * kHeight * 3) {
        std::fprintf(stderr, "scene_shots: cannot write %s\n", path.c_str());
        if (file) std::fclose(file);
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", kWidth, kHeight);
    for (int row = kHeight - 1; row >= 0; --row)
        std::fwrite(rgb.data() + size_t(row) * kWidth * 3, 1, size_t(kWidth) * 3, file);
    const bool ok = std::fclose(file) == 0;
    std::printf("scene_shots: %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER (run from the run-time tree)\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "scene_shots: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    glfw2::setTimeSourceForTesting([] { return kStillClock; });

    startUp();
    loadIntroAssets();
    StillServices services(playServices());
    setPlayServicesForTesting(&services);
    bool ok = true;

    // The menu hall: each stop once the camera rests, and the move from the
    // start stop to the level stop at its highest point.
    gameState = StateEnterMenu;
    enterMenuFrame();
    const char* stopScenes[4] = {"menu_stop0_start", "menu_stop1_levels", "menu_stop2_quit", "menu_stop3_resume"};
    for (int stop = 0; stop < 4; ++stop) {
        if (stop > 0) {
            startMenuMove(stop);
            while (menuAnimating) {
                menuMoveStep();
                if (stop == 1 && menuAnimFrame == menuMoveFrames / 2) {
                    drawMenuScene();
                    ok = writePicture(folder, "menu_move", services.frame) && ok;
                }
            }
        }
        menuFrame();
        ok = writePicture(folder, stopScenes[stop], services.frame) && ok;
    }

    // Each level's start view: the camera follows the ball a frame late, so
    // a few frames run before the one that is kept.
    for (const LevelRow& row : levelTable) {
        const int level = row.number;
        shutdownPhysics();  // the previous level's world goes, as on the game's way back to the menu
        currentLevel = level;
        gameState = StateLoadLevel;
        loadLevelFrame();
        if (gameState != StatePlay) {
            std::fprintf(stderr, "scene_shots: level %d did not start\n", level);
            ok = false;
            continue;
        }
        for (int i = 0; i < 3; ++i) playFrame();
        ok = writePicture(folder, ("level" + std::to_string(level) + "_start").c_str(), services.frame) && ok;
        if (level == 1) {
            services.heldKeys = {'2', GLFW_KEY_SPACE};
            for (int i = 0; i < 3; ++i) playFrame();
            services.heldKeys.clear();
            onAbilityReleased();  // as the window layer does when Space comes up
            ok = writePicture(folder, "level1_glow_light", services.frame) && ok;
            for (const PlacedView& view : levelOneViews) {
                gforceBall->setGlobalPosition(NxVec3(view.ball.x, view.ball.y, view.ball.z));
                services.heldKeys = {'1'};
                cameraYaw = view.yaw;
                cameraPitch = view.pitch;
                desiredDistance = currentDistance = view.distance;
                for (int i = 0; i < 3; ++i) playFrame();
                services.heldKeys.clear();
                ok = writePicture(folder, view.scene, services.frame) && ok;
            }
        }
    }

    setPlayServicesForTesting(nullptr);
    shutdownPhysics();
    return ok ? 0 : 1;
}
