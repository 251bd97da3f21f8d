// The generator's levels: one row for each of the game's levels.
#include "levels.h"

#include <iterator>

// Each level's generator source (levelN.cpp).
void generateLevel1();  // Common\\Map01
// Declared at global scope, outside datagen, so its definition must also be a free function
// outside any namespace; each of these three is stored as the first field of its level's row
// below.
void generateLevel2();  // Common\\middleMap
// Defined in level3.cpp, where it writes level 3's models and then its textures.
void generateLevel3();  // Common\\Map03

namespace datagen {

namespace {

// The music rows give their step length as a sample count at this rate: 22050 / 5 = 4410 samples
// is 0.2 s, 22050 / 10 = 2205 is 0.1 s, and 22050 * 2 / 5 = 8820 is 0.4 s, all exact in integer
// arithmetic.
constexpr int sampleRate = 22050;

}  // namespace

// Builds the table once, on the first call, as a function-local static whose initialisation C++
// runs exactly once even with several threads; later calls return the same vector. Rows run in
// level order, each holding its generator, a title card (image path, two text lines, two colours),
// a music description and the list of files with their kind and, for textures, their side length
// (0 for models).
const std::vector<GeneratedLevel>& generatedLevels() {
    // Level 3's file list names all 23 files generateLevel3 writes, in alphabetical order, and
    // each texture's side matches the size writeTextures passes to writeRaw or writeFlatNormalMap.
    static const std::vector<GeneratedLevel> levels = {
        {generateLevel1,
         {"Common\\lvl1.tga", "LEVEL 1", "THE BRIDGE", Rgba(20, 30, 40, 255), Rgba(70, 90, 110, 255)},
         // D-minor pulse, 16 steps of 0.2 s, a tick on every beat.
         {
             "Media\\lvl1.wav",
             sampleRate / 5,
             {D4, F4, A4, F4, D4, F4, A4, C5, B3, D4, F4, D4, C4, E4, G4, E4},
             0.4,
             false,
             5.0,
             {D3, D3, B3, C3},
             0.6,
             1.0,
             2,
             0.25,
         },
         {
             {"Common\\Map01\\bruecke.fbx", FileKind::Model, 0},
             {"Common\\Map01\\lol.fbx", FileKind::Model, 0},
             {"Common\\Map01\\metall_dark.fbx", FileKind::Model, 0},
             {"Common\\Map01\\metall_dark.raw", FileKind::Texture, 512},
             {"Common\\Map01\\metall_darkN.raw", FileKind::Texture, 512},
             {"Common\\Map01\\metall_white.fbx", FileKind::Model, 0},
             {"Common\\Map01\\metall_white.raw", FileKind::Texture, 512},
             {"Common\\Map01\\metall_whiteN.raw", FileKind::Texture, 512},
             {"Common\\Map01\\rohre.raw", FileKind::Texture, 512},
             {"Common\\Map01\\rohreN.raw", FileKind::Texture, 512},
             {"Common\\Map01\\sauele.fbx", FileKind::Model, 0},
             {"Common\\Map01\\testK.fbx", FileKind::Model, 0},
         }},
        {generateLevel2,
         {"Common\\lvl2.tga", "LEVEL 2", "THE MACHINE HALL", Rgba(30, 20, 20, 255), Rgba(110, 70, 60, 255)},
         // A busier E-minor figure, 32 steps of 0.1 s.
         {
             "Media\\lvl2.wav",
             sampleRate / 10,
             {E4, G4, B4, G4, E4, G4, B4, D5, E4, G4, B4, G4, E4, G4, B4, D5,
              C4, E4, G4, E4, C4, E4, G4, B4, D4, F4, A4, F4, D4, F4, A4, C5},
             0.35,
             false,
             8.0,
             {E2, E2, C3, D3},
             0.6,
             0.8,
             2,
             0.2,
         },
         {
             {"Common\\middleMap\\ausenwand-c.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\ausenwand-n.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\ausenwand.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\bwTeil1.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\bwTeil3.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\bwTeil5.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\bwTeil6.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\platte-c.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\platte-n.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\platte.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\rander-c.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\rander-n.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\rander.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\schiny-boden-c.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\schiny-boden-n.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\schiny-boden-textur.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\schinyPhisx.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\schinyraum-c.raw", FileKind::Texture, 1024},
             {"Common\\middleMap\\schinyraum-n.raw", FileKind::Texture, 1024},
             {"Common\\middleMap\\schinyraum.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\valzer-n.raw", FileKind::Texture, 512},
             {"Common\\middleMap\\valzer.fbx", FileKind::Model, 0},
             {"Common\\middleMap\\valzer.raw", FileKind::Texture, 512},
         }},
        {generateLevel3,
         {"Common\\lvl3.tga", "LEVEL 3", "THREE BUTTONS", Rgba(20, 35, 20, 255), Rgba(70, 110, 70, 255)},
         // Low and dark, 8 steps of 0.4 s.
         {
             "Media\\lvl3.wav",
             sampleRate * 2 / 5,
             {A3, Rest, C4, B3, A3, Rest, E3, F3},
             0.45,
             true,
             2.0,
             {A2, A2, F3, E2},
             0.6,
             0.6,
             1,
             0.3,
         },
         {
             {"Common\\Map03\\1024boden.raw", FileKind::Texture, 1024},
             {"Common\\Map03\\1024bodenN.raw", FileKind::Texture, 1024},
             {"Common\\Map03\\1024sockel.raw", FileKind::Texture, 1024},
             {"Common\\Map03\\1024sockelN.raw", FileKind::Texture, 1024},
             {"Common\\Map03\\boden.fbx", FileKind::Model, 0},
             {"Common\\Map03\\bruecke.fbx", FileKind::Model, 0},
             {"Common\\Map03\\grundsteine.fbx", FileKind::Model, 0},
             {"Common\\Map03\\grundsteine.raw", FileKind::Texture, 512},
             {"Common\\Map03\\grundsteineN.raw", FileKind::Texture, 512},
             {"Common\\Map03\\holz.fbx", FileKind::Model, 0},
             {"Common\\Map03\\holz.raw", FileKind::Texture, 512},
             {"Common\\Map03\\holzN.raw", FileKind::Texture, 512},
             {"Common\\Map03\\kisten.fbx", FileKind::Model, 0},
             {"Common\\Map03\\kisten.raw", FileKind::Texture, 512},
             {"Common\\Map03\\kistenN.raw", FileKind::Texture, 512},
             {"Common\\Map03\\kollision.fbx", FileKind::Model, 0},
             {"Common\\Map03\\mauer.fbx", FileKind::Model, 0},
             {"Common\\Map03\\mauer.raw", FileKind::Texture, 512},
             {"Common\\Map03\\mauerN.raw", FileKind::Texture, 512},
             {"Common\\Map03\\saeule.fbx", FileKind::Model, 0},
             {"Common\\Map03\\saeule.raw", FileKind::Texture, 512},
             {"Common\\Map03\\saeuleN.raw", FileKind::Texture, 512},
             {"Common\\Map03\\sockel.fbx", FileKind::Model, 0},
         }},
    };
    // The reference stays valid for the rest of the program because it refers to the static.
    return levels;
}

// Joins the numbers 1..count with single spaces: count 3 gives "1 2 3"; a count of 0 or less gives
// an empty string.
std::string levelKeysLine(int count) {
    std::string line;
    // The space goes before every number but the first, so the line has no leading or trailing
    // space.
    for (int number = 1; number <= count; ++number) line += (number > 1 ? " " : "") + std::to_string(number);
    return line;
}

// Builds an English prompt listing the numbers: count 3 gives "PRESS 1, 2 OR 3", count 2 gives
// "PRESS 1 OR 2", count 1 gives "PRESS 1", and 0 or less leaves just "PRESS".
std::string levelKeysPrompt(int count) {
    std::string line = "PRESS";
    for (int number = 1; number <= count; ++number) {
        // The first test wins, so with count 1 the only number gets a plain space rather than " OR
        // "; every later number before the last gets ", ".
        const char* before = number == 1 ? " " : number == count ? " OR " : ", ";
        line += before + std::to_string(number);
    }
    return line;
}

// Spells the level count as a word from two to nine: count 3 gives "ALL THREE LEVELS DONE"; count
// 1 or less gives "THE LEVEL DONE"; from 10 up the digits are used, as in "ALL 10 LEVELS DONE".
std::string allLevelsDoneLine(int count) {
    static const char* const words[] = {"TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
    if (count <= 1) return "THE LEVEL DONE";
    // The table starts at "TWO", so count 2 maps to index 0 and count 9 to index 7, the last
    // entry.
    const int word = count - 2;
    // Both branches of the conditional become std::string, so the table's const char* is converted
    // before being joined with the literals.
    return "ALL " + (word < static_cast<int>(std::size(words)) ? words[word] : std::to_string(count)) + " LEVELS DONE";
}

}  // namespace datagen
