// The menu hall's positional sounds, one row each, as the game's sound steps
// (PlayServices::enterMenuSounds, pauseMenuSounds, resumeMenuSounds in
// game_sounds.cpp) walk them: loaded, placed, started, set to their gain,
// paused and resumed in table order.
#pragma once

#include <glm/glm.hpp>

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
