// The game's sound steps: which sources play, pause, fade and where the menu
// hall's machines sound. They reach OpenAL only through the play services.
#include "core/game_sounds.h"

#include "core/globals.h"
#include "core/globals/level_table.h"
#include "core/play_services.h"

namespace {

// Gains (1.0 = as recorded).
constexpr float levelMusicGain = 0.3f;
constexpr float machineGain = 0.2f;
constexpr double crossFadeStep = 0.01;  // per menu frame: 100 frames from intro to menu music

}  // namespace

const MenuSoundRow menuSoundTable[menuSoundCount] = {
    {&gameGlobals.machineSounds[0], "machine_1.wav", {15.0f, 0.0f, 15.0f}, machineGain},
    {&gameGlobals.machineSounds[1], "machine_1.wav", {15.0f, 0.0f, -15.0f}, machineGain},
    {&gameGlobals.machineSounds[2], "machine_1.wav", {-15.0f, 0.0f, 15.0f}, machineGain},
    {&gameGlobals.machineSounds[3], "machine_1.wav", {-15.0f, 0.0f, -15.0f}, machineGain},
    {&gameGlobals.transformerSounds[0], "transformer-1.wav", {15.0f, 20.0f, 15.0f}, machineGain},
    {&gameGlobals.transformerSounds[1], "transformer-1.wav", {15.0f, 20.0f, -15.0f}, machineGain},
    {&gameGlobals.transformerSounds[2], "transformer-1.wav", {-15.0f, 20.0f, 15.0f}, machineGain},
    {&gameGlobals.transformerSounds[3], "transformer-1.wav", {-15.0f, 20.0f, -15.0f}, machineGain},
};

void PlayServices::startUpMusic() {
    introMusic = loadSound("intro.wav");
    menuMusic = loadSound("menu.wav");
    for (const LevelRow& level : levelTable) levelMusic[levelIndex(level)] = loadSound(level.musicFile);
    // The last level's gain is set first, then the others in order; the
    // intro and menu music keep gain 1.
    setSourceGain(levelMusic[levelCount - 1], levelMusicGain);
    for (int index = 0; index + 1 < levelCount; ++index) setSourceGain(levelMusic[index], levelMusicGain);
}

void PlayServices::enterMenuSounds() {
    // The menu music starts silent; menuCrossFade raises it as the intro fades.
    playLooped(menuMusic);
    setSourceGain(menuMusic, 0.0f);

    for (const MenuSoundRow& sound : menuSoundTable) *sound.source = loadSound(sound.file);
    for (const MenuSoundRow& sound : menuSoundTable) setSourcePosition(*sound.source, sound.position);
    for (const MenuSoundRow& sound : menuSoundTable) playLooped(*sound.source);
    for (const MenuSoundRow& sound : menuSoundTable) setSourceGain(*sound.source, sound.gain);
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
    for (const MenuSoundRow& sound : menuSoundTable) pauseSource(*sound.source);
    pauseSource(menuMusic);
    pauseSource(introMusic);
}

void PlayServices::startLevelMusic(int level) {
    if (const LevelRow* row = findLevel(level)) playLooped(levelMusic[levelIndex(*row)]);
}

void PlayServices::pauseLevelMusic() {
    for (unsigned music : levelMusic) pauseSource(music);
}

void PlayServices::resumeMenuSounds() {
    for (const MenuSoundRow& sound : menuSoundTable) playLooped(*sound.source);
    playLooped(menuMusic);
}
