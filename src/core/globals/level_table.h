// The game's levels, one row each: what the level flow, the play frame, the
// menu and the game's sound steps look up by level number. A level is one
// layout header and one level source in src/levels, plus its row here; the
// count of levels and the per-level storage of the game-wide record
// (levelPictures, levelMusic in core/globals.h) follow the table.
#pragma once

#include <iterator>

#include "levels/default_map.h"
#include "levels/map1.h"
#include "levels/map2.h"
#include "levels/map3.h"

struct LevelRow {
    int number;               // its menu key and currentLevel value: 1, 2, 3, ... in table order
    const char* pictureFile;  // the picture shown while it loads (game path), loaded at start-up
    const char* musicFile;    // its music, under "Media\\"
    DefaultMap* (*create)();  // a new level object (its constructor loads its models)
};

// A new level object of a level class.
template <class Level>
DefaultMap* newLevel() {
    return new Level();
}

inline constexpr LevelRow levelTable[] = {
    {1, "Common\\lvl1.tga", "lvl1.wav", newLevel<Map1>},
    {2, "Common\\lvl2.tga", "lvl2.wav", newLevel<Map2>},
    {3, "Common\\lvl3.tga", "lvl3.wav", newLevel<Map3>},
};

inline constexpr int levelCount = static_cast<int>(std::size(levelTable));

// The row of a level number; null for a number that is not a level.
inline const LevelRow* findLevel(int number) {
    for (const LevelRow& row : levelTable)
        if (row.number == number) return &row;
    return nullptr;
}
// The place of a row in the table: the index of its per-level storage.
inline int levelIndex(const LevelRow& row) { return static_cast<int>(&row - levelTable); }
// The last level: after it, the end picture and the menu.
inline const LevelRow& lastLevel() { return levelTable[levelCount - 1]; }
