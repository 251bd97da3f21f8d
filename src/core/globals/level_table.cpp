// The table of levels.
#include "core/level_table.h"

#include "core/globals.h"
#include "levels/map1.h"
#include "levels/map2.h"
#include "levels/map3.h"

namespace {

// Each instantiation is an argument-free factory whose address fills a row's create slot; whoever
// calls it frees the returned object.
template <class Level>
DefaultMap* newLevel() {
    return new Level();
}

}  // namespace

const LevelRow levelTable[levelCount] = {
    {1, &level1Picture, "Common\\lvl1.tga", &level1Music, "lvl1.wav", newLevel<Map1>},
    {2, &level2Picture, "Common\\lvl2.tga", &level2Music, "lvl2.wav", newLevel<Map2>},
    {3, &level3Picture, "Common\\lvl3.tga", &level3Music, "lvl3.wav", newLevel<Map3>},
};

// Searches in table order, so the first row with a matching number wins; any number that no row
// carries gives null.
const LevelRow* findLevel(int number) {
    for (const LevelRow& row : levelTable)
        if (row.number == number) return &row;
    return nullptr;
}
