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

void startUpMusic(PlayServices& services) {
    introMusic = services.loadSound("intro.wav");
    menuMusic = services.loadSound("menu.wav");
    for (const LevelRow& level : levelTable) levelMusic[levelIndex(level)] = services.loadSound(level.musicFile);
    // The last level's gain is set first, then the others in order; the
    // intro and menu music keep gain 1.
    services.setSourceGain(levelMusic[levelCount - 1], levelMusicGain);
    for (int index = 0; index + 1 < levelCount; ++index) services.setSourceGain(levelMusic[index], levelMusicGain);
}

void enterMenuSounds(PlayServices& services) {
    // The menu music starts silent; menuCrossFade raises it as the intro fades.
    services.playLooped(menuMusic);
    services.setSourceGain(menuMusic, 0.0f);

    for (const MenuSoundRow& sound : menuSoundTable) *sound.source = services.loadSound(sound.file);
    for (const MenuSoundRow& sound : menuSoundTable) services.setSourcePosition(*sound.source, sound.position);
    for (const MenuSoundRow& sound : menuSoundTable) services.playLooped(*sound.source);
    for (const MenuSoundRow& sound : menuSoundTable) services.setSourceGain(*sound.source, sound.gain);
}

void menuCrossFade(PlayServices& services) {
    // introVolume counts down from 1.0 in steps of 0.01; the hundredth step
    // leaves it a hair below zero, which the gain takes as silence.
    services.setSourceGain(introMusic, static_cast<float>(introVolume));
    if (introVolume > 0.0) {
        introVolume -= crossFadeStep;
        services.setSourceGain(menuMusic, static_cast<float>(1.0 - introVolume));
    } else {
        services.pauseSource(introMusic);
    }
}

void pauseMenuSounds(PlayServices& services) {
    for (const MenuSoundRow& sound : menuSoundTable) services.pauseSource(*sound.source);
    services.pauseSource(menuMusic);
    services.pauseSource(introMusic);
}

void startLevelMusic(PlayServices& services, int level) {
    if (const LevelRow* row = findLevel(level)) services.playLooped(levelMusic[levelIndex(*row)]);
}

void pauseLevelMusic(PlayServices& services) {
    for (unsigned music : levelMusic) services.pauseSource(music);
}

void resumeMenuSounds(PlayServices& services) {
    for (const MenuSoundRow& sound : menuSoundTable) services.playLooped(*sound.source);
    services.playLooped(menuMusic);
}
