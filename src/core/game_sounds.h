// The game's sound steps: which sources load, play, pause and fade, and
// where the menu hall's machines sound. They are the game core's own logic
// on the play services' sound calls, so that the services a test installs
// see every source, gain and position they set.
#pragma once

#include <glm/glm.hpp>

class PlayServices;

// Start-up: the intro, menu and level musics loaded; the level musics at
// gain 0.3 (none playing yet).
void startUpMusic(PlayServices& services);
// The enter-menu frame: the menu music looping at gain 0, the eight machine
// sounds loaded, placed, looping at gain 0.2.
void enterMenuSounds(PlayServices& services);
// One menu frame of the intro-to-menu cross-fade on introVolume.
void menuCrossFade(PlayServices& services);
// Level start: machine and transformer sounds, menu and intro music paused.
void pauseMenuSounds(PlayServices& services);
// The music of a level number looping (none for a number that is no level).
void startLevelMusic(PlayServices& services, int level);
// Every level's music paused.
void pauseLevelMusic(PlayServices& services);
// Back to the menu: machine and transformer sounds, then the menu music, looping.
void resumeMenuSounds(PlayServices& services);

// The menu hall's positional sounds, one row each, as the steps above
// (enterMenuSounds, pauseMenuSounds, resumeMenuSounds) walk them: loaded,
// placed, started, set to their gain, paused and resumed in table order.

struct MenuSoundRow {
    unsigned* source;    // the game-wide global that holds its OpenAL source
    const char* file;    // under "Media\\"
    glm::vec3 position;  // world space; the menu does not move the listener
    float gain;          // 1.0 = as recorded
};

// The four machines at the hall's corners, then the four transformers 20
// units above them.
constexpr int menuSoundCount = 8;
extern const MenuSoundRow menuSoundTable[menuSoundCount];
