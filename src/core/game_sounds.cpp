// The game's sound steps: which sources play, pause, fade and where the menu
// hall's machines sound. They reach OpenAL only through the play services.
#include <initializer_list>

#include "core/globals.h"
#include "core/level_table.h"
#include "core/play_services.h"

namespace {

// Gains (1.0 = as recorded).
constexpr float levelMusicGain = 0.3f;
constexpr float machineGain = 0.2f;
constexpr double crossFadeStep = 0.01;  // per menu frame: 100 frames from intro to menu music

// Where the four machine sounds of the menu hall stand (world space); the
// four transformers stand above them at transformerHeight.
const glm::vec3 machineSpots[4] = {
    {15.0f, 0.0f, 15.0f}, {15.0f, 0.0f, -15.0f}, {-15.0f, 0.0f, 15.0f}, {-15.0f, 0.0f, -15.0f}};
constexpr float transformerHeight = 20.0f;

// Applies a step to the eight menu effects: machines 0-3, then transformers 0-3.
template <typename Step>
void forEachMenuEffect(Step step) {
    for (unsigned machine : machineSounds) step(machine);
    for (unsigned transformer : transformerSounds) step(transformer);
}

}  // namespace

void PlayServices::startUpMusic() {
    introMusic = loadSound("intro.wav");
    menuMusic = loadSound("menu.wav");
    for (const LevelRow& level : levelTable) *level.music = loadSound(level.musicFile);
    // The last level's gain is set first, then the others in order; the
    // intro and menu music keep gain 1.
    setSourceGain(*lastLevel().music, levelMusicGain);
    for (int index = 0; index + 1 < levelCount; ++index) setSourceGain(*levelTable[index].music, levelMusicGain);
}

void PlayServices::enterMenuSounds() {
    // The menu music starts silent; menuCrossFade raises it as the intro fades.
    playLooped(menuMusic);
    setSourceGain(menuMusic, 0.0f);

    for (unsigned& machine : machineSounds) machine = loadSound("machine_1.wav");
    for (unsigned& transformer : transformerSounds) transformer = loadSound("transformer-1.wav");
    for (int index = 0; index < 4; ++index) {
        setSourcePosition(machineSounds[index], machineSpots[index]);
        setSourcePosition(transformerSounds[index], machineSpots[index] + glm::vec3(0.0f, transformerHeight, 0.0f));
    }
    forEachMenuEffect([this](unsigned source) { playLooped(source); });
    forEachMenuEffect([this](unsigned source) { setSourceGain(source, machineGain); });
}

void PlayServices::menuCrossFade() {
    // introVolume counts down from 1.0 in steps of 0.01; the hundredth step
    // leaves it a hair below zero, which the gain takes as silence.
    setSourceGain(introMusic, static_cast<float>(introVolume));
    if (introVolume > 0.0) {
        introVolume -= crossFadeStep;
        setSourceGain(menuMusic, static_cast<float>(1.0 - introVolume));
    } else {
        pauseSource(introMusic);
    }
}

void PlayServices::pauseMenuSounds() {
    forEachMenuEffect([this](unsigned source) { pauseSource(source); });
    pauseSource(menuMusic);
    pauseSource(introMusic);
}

void PlayServices::startLevelMusic(int level) {
    if (const LevelRow* row = findLevel(level)) playLooped(*row->music);
}

void PlayServices::pauseLevelMusic() {
    for (const LevelRow& level : levelTable) pauseSource(*level.music);
}

void PlayServices::resumeMenuSounds() {
    forEachMenuEffect([this](unsigned source) { playLooped(source); });
    playLooped(menuMusic);
}
