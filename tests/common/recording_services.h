// Play services that record every call as one short text ("swap",
// "drawAllActors 1", "viewport 0 0 1024 768", "pause menuMusic", ...) and do
// nothing else, with queries over the record; setLightView also keeps its
// eye and target, the sound calls their gains and positions, and
// terminateWindow closes the window that windowOpen reports. The queries
// (keyDown, windowOpen) are not recorded. A sound call names its source by
// the game's global that holds it ("menuMusic", "machineSounds[2]"): the
// recorder gives every sound global a distinct source when it is made, and
// loadSound answers new ones. A test folder derives from it and overrides the
// calls it records in more detail or answers from a script.
#pragma once

#include <algorithm>
#include <glm/glm.hpp>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/game_sounds.h"
#include "core/globals.h"
#include "core/globals/level_table.h"
#include "core/play_services.h"
#include "levels/default_map.h"

// How the recorder names the music of a level: "level1Music".
inline std::string levelMusicName(const LevelRow& level) { return "level" + std::to_string(level.number) + "Music"; }

// The name of the sound global that holds a source ("introMusic",
// "machineSounds[0]"), or the number when none does.
inline std::string soundSourceName(unsigned source) {
    const struct {
        const char* name;
        unsigned value;
    } named[] = {{"introMusic", introMusic}, {"menuMusic", menuMusic}};
    for (const auto& entry : named)
        if (source != 0 && entry.value == source) return entry.name;
    // A level's music by its number: "level2Music".
    for (const LevelRow& level : levelTable)
        if (source != 0 && levelMusic[levelIndex(level)] == source) return levelMusicName(level);
    for (int i = 0; i < 4; ++i) {
        if (source != 0 && machineSounds[i] == source) return "machineSounds[" + std::to_string(i) + "]";
        if (source != 0 && transformerSounds[i] == source) return "transformerSounds[" + std::to_string(i) + "]";
    }
    return std::to_string(source);
}

class CallRecordingServices : public PlayServices {
public:
    CallRecordingServices() {
        unsigned next = 900;
        for (unsigned* music : {&introMusic, &menuMusic}) *music = ++next;
        for (unsigned& music : levelMusic) music = ++next;
        for (unsigned& source : machineSounds) source = ++next;
        for (unsigned& source : transformerSounds) source = ++next;
    }

    struct SourceValue {
        unsigned source;
        glm::vec3 value;  // a gain in x
    };
    std::vector<std::string> calls;             // in call order
    std::vector<SourceValue> gains, positions;  // setSourceGain's and setSourcePosition's arguments, in call order
    unsigned nextLoadedSource = 1000;           // what the next loadSound answers
    std::set<int> heldKeys;                     // what keyDown answers true for
    std::vector<glm::vec3> lightViewEyes, lightViewTargets;  // setLightView's arguments, in call order
    bool windowIsOpen = true;                                // what windowOpen answers; terminateWindow clears it

    void record(const std::string& text) { calls.push_back(text); }
    static std::string num(long long value) { return std::to_string(value); }

    bool keyDown(int key) override { return heldKeys.count(key) != 0; }
    void swapBuffers() override { record("swap"); }
    void setMousePosition(int, int) override { record("setMousePosition"); }
    void setMouseWheel(int) override { record("setMouseWheel"); }
    bool windowOpen() override { return windowIsOpen; }
    void terminateWindow() override {
        record("terminateWindow");
        windowIsOpen = false;
    }

    void bindFramebuffer(unsigned framebuffer) override { record("bindFramebuffer " + num(framebuffer)); }
    void setViewport(int x, int y, int width, int height) override {
        record("viewport " + num(x) + " " + num(y) + " " + num(width) + " " + num(height));
    }
    // The target and size of each clear, in call order (the call itself is
    // recorded as "clear color depth", "clear depth", ...).
    struct ClearedTarget {
        unsigned framebuffer;
        int width, height;
    };
    std::vector<ClearedTarget> clearedTargets;
    void clear(unsigned framebuffer, int width, int height, bool color, bool depth) override {
        record(std::string("clear") + (color ? " color" : "") + (depth ? " depth" : ""));
        clearedTargets.push_back({framebuffer, width, height});
    }
    void setColorMask(bool write) override { record(write ? "colorMask on" : "colorMask off"); }
    void cullFaces(CullSide side) override { record(side == CullSide::Front ? "cull front" : "cull back"); }
    void setShadowPolygonOffset(bool on) override { record(on ? "polygonOffset on" : "polygonOffset off"); }
    void setAdditiveBlend(bool on) override { record(on ? "additiveBlend on" : "additiveBlend off"); }
    void bindTexture(int unit, unsigned texture, bool) override {
        record("bindTexture " + num(unit) + " " + num(texture));
    }
    void setWireframe(bool) override { record("setWireframe"); }
    void reportGlError() override { record("reportGlError"); }
    void flush() override { record("flush"); }

    FrameDraws gatherFrameDraws(bool glowShining) override {
        record(std::string("gatherFrameDraws") + (glowShining ? " glow" : ""));
        return FrameDraws();
    }
    void drawAllActors(FrameDraws&, int pass) override { record("drawAllActors " + num(pass)); }
    void drawAllActorsFromGlowLight() override { record("drawAllActorsFromGlowLight"); }
    void drawMesh(const Sphere&, int pass) override { record("drawMesh " + num(pass)); }
    void setLightView(glm::vec3 eye, glm::vec3 target) override {
        record("setLightView");
        lightViewEyes.push_back(eye);
        lightViewTargets.push_back(target);
    }
    void updateShadowMatrix() override { record("updateShadowMatrix"); }
    void updateGlowShadowMatrix(unsigned) override { record("updateGlowShadowMatrix"); }
    void shutdownGraphics() override { record("shutdownGraphics"); }

    void loadModel(Sphere*, const char* path) override { record(std::string("loadModel ") + path); }
    void loadColorTexture(Sphere*, const char* path, int size) override {
        record(std::string("colorTexture ") + path + " " + num(size));
    }
    void loadNormalMap(Sphere*, const char* path, int size) override {
        record(std::string("normalMap ") + path + " " + num(size));
    }

    void initPhysics() override { record("initPhysics"); }
    void shutdownPhysics() override { record("shutdownPhysics"); }
    void waitForResults() override { record("wait"); }
    void stepPhysics() override { record("step"); }
    void restartFrameClock() override { record("restartFrameClock"); }
    void pushActor(glm::vec3, NxActor*, float) override { record("push"); }

    void createLevelMap() override { record("createLevelMap"); }
    void resetLevelGeometry() override { record("resetLevelGeometry"); }
    int levelStatus() override { return StatusPlaying; }

    unsigned loadSound(const char* name) override {
        record(std::string("loadSound ") + name);
        return nextLoadedSource++;
    }
    void playLooped(unsigned source) override { record("playLooped " + soundSourceName(source)); }
    void pauseSource(unsigned source) override { record("pause " + soundSourceName(source)); }
    void setSourceGain(unsigned source, float gain) override {
        record("gain " + soundSourceName(source));
        gains.push_back({source, glm::vec3(gain, 0.0f, 0.0f)});
    }
    void setSourcePosition(unsigned source, glm::vec3 position) override {
        record("position " + soundSourceName(source));
        positions.push_back({source, position});
    }

    void updateCamera(int width, int height) override { record("camera " + num(width) + " " + num(height)); }

    // ---- Queries.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    int countPrefix(const std::string& prefix) const {
        int n = 0;
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Index of the first (or last) call equal to the text; -1 when absent.
    int first(const std::string& call) const {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i] == call) return static_cast<int>(i);
        return -1;
    }
    int last(const std::string& call) const {
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i] == call) return static_cast<int>(i);
        return -1;
    }
    // True when the calls from index on begin with this run.
    bool runAt(int index, const std::vector<std::string>& run) const {
        return index >= 0 && static_cast<std::size_t>(index) + run.size() <= calls.size() &&
               std::equal(run.begin(), run.end(), calls.begin() + index);
    }
    // True when the record ends with these calls.
    bool endsWith(const std::vector<std::string>& tail) const {
        return tail.size() <= calls.size() && runAt(static_cast<int>(calls.size() - tail.size()), tail);
    }
    // Indices of every call that starts with the prefix.
    std::vector<int> all(const std::string& prefix) const {
        std::vector<int> found;
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) found.push_back(static_cast<int>(i));
        return found;
    }
};

// The game's sound steps as the game core makes them, in the recorder's
// words (the sources named by their globals).
namespace soundsteps {

inline std::vector<std::string> join(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
// One call text for each of the menu hall's sounds, in the order of their
// table: machines 0-3, then transformers 0-3.
inline std::vector<std::string> eachMachineSound(const std::string& call) {
    std::vector<std::string> calls;
    for (const MenuSoundRow& sound : menuSoundTable) calls.push_back(call + " " + soundSourceName(*sound.source));
    return calls;
}
// Level start: the machine and transformer sounds, the menu music and the intro music paused.
inline std::vector<std::string> pauseMenuSounds() {
    return join(eachMachineSound("pause"), {"pause menuMusic", "pause introMusic"});
}
// Every level's music paused, in level-table order.
inline std::vector<std::string> pauseLevelMusic() {
    std::vector<std::string> calls;
    for (const LevelRow& level : levelTable) calls.push_back("pause " + levelMusicName(level));
    return calls;
}
// Change to the menu: the level musics paused, then each machine and
// transformer sound and the menu music looping and playing.
inline std::vector<std::string> changeToMenu() {
    return join(pauseLevelMusic(), join(eachMachineSound("playLooped"), {"playLooped menuMusic"}));
}

}  // namespace soundsteps
