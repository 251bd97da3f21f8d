// The game's levels, one row each: what the level flow, the play frame, the
// menu and the game's sound steps look up by level number. A level is one
// layout header and one level source in src/levels, plus its row here.
#pragma once

class DefaultMap;

struct LevelRow {
    int number;               // its menu key and currentLevel value: 1, 2, 3, ... in table order
    unsigned* picture;        // GL texture of the picture shown while it loads
    const char* pictureFile;  // that picture (game path), loaded at start-up
    unsigned* music;          // OpenAL source of its music
    const char* musicFile;    // that music, under "Media\\"
    DefaultMap* (*create)();  // a new level object (its constructor loads its models)
};

constexpr int levelCount = 3;
extern const LevelRow levelTable[levelCount];

// The row of a level number; null for a number that is not a level.
const LevelRow* findLevel(int number);
// The last level: after it, the end picture and the menu.
inline const LevelRow& lastLevel() { return levelTable[levelCount - 1]; }
