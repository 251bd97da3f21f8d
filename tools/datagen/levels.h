// The generator's table of levels, one row each: the level's own generator
// source (its models and textures), its loading picture, its music loop and
// the files it writes besides those two, which the manifest lists. A new
// level is a generator source and a row in levels.cpp.
#pragma once

#include <string>
#include <vector>

#include "datagen.h"
#include "manifest.h"

namespace datagen {

// Note names as MIDI numbers (69 = A4 = 440 Hz); a negative note is a rest.
enum Note : int {
    Rest = -1,
    E2 = 40,
    G2 = 43,
    A2 = 45,
    C3 = 48,
    D3 = 50,
    E3 = 52,
    F3 = 53,
    G3 = 55,
    A3 = 57,
    B3 = 59,
    C4 = 60,
    D4 = 62,
    E4 = 64,
    F4 = 65,
    G4 = 67,
    A4 = 69,
    B4 = 71,
    C5 = 72,
    D5 = 74,
    E5 = 76,
    G5 = 79,
    C6 = 84,
};

// A level's loading picture: 1024 x 768, a gradient from `bottom` to `top`
// under its heading and subtitle.
struct LevelPicture {
    const char* path;  // "Common\\lvl1.tga"
    const char* heading;
    const char* subtitle;
    Rgba bottom, top;
};

// A level's music loop: one lead note per step over a bass line whose notes
// share the loop evenly, and a tick on every tickEvery-th step. The loop is
// as long as the lead line.
struct LevelMusic {
    const char* path;  // "Media\\lvl1.wav"
    int stepSamples;   // at 22050 samples per second
    std::vector<int> lead;
    double leadAmplitude;
    bool softLead;  // the menu's rounded voice instead of the bright lead
    double leadDecay;
    std::vector<int> bass;
    double bassAmplitude, bassDecay;
    int tickEvery;
    double tickAmplitude;
};

struct GeneratedLevel {
    void (*generate)();  // the level's models and textures
    LevelPicture picture;
    LevelMusic music;
    std::vector<ManifestEntry> files;  // what generate writes
};

// The levels in the game's order; level N is row N - 1, and its key in the
// menu is the digit N.
const std::vector<GeneratedLevel>& generatedLevels();

// What the pictures say about a game of `count` levels: the level keys on
// the menu's level panel ("1 2 3"), the line under them ("PRESS 1, 2 OR 3")
// and the end picture's line ("ALL THREE LEVELS DONE").
std::string levelKeysLine(int count);
std::string levelKeysPrompt(int count);
std::string allLevelsDoneLine(int count);

}  // namespace datagen
