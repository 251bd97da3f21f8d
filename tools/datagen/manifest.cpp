// The table of every run-time file the game opens. Texture sides are the
// sizes the game passes to its texture loaders; a texture file holds exactly
// side * side * 3 bytes.
#include "manifest.h"

#include "levels.h"

namespace datagen {

namespace {

// Builds the table that manifest() keeps: the shared files listed here, then, for each row of
// generatedLevels() in the game's order, that level's picture, its music and its own files. The
// order of entries carries no meaning, because lookups go by path text.
std::vector<ManifestEntry> allEntries() {
    // Only Texture rows carry a side. For example, a side of 128 means the file must hold 128 *
    // 128 * 3 = 49152 bytes. Models, pictures and sounds use 0 because no exact size is checked
    // for them.
    std::vector<ManifestEntry> entries = {
        // Shared models, textures and pictures (the levels' own follow from
        // the generator's level table).
        {"Common\\ENDE.tga", FileKind::Picture, 0},
        {"Common\\Gforce.fbx", FileKind::Model, 0},
        {"Common\\Prelvox.tga", FileKind::Picture, 0},
        {"Common\\button.fbx", FileKind::Model, 0},
        {"Common\\button.raw", FileKind::Texture, 128},
        {"Common\\gforce.raw", FileKind::Texture, 128},
        {"Common\\gkern.fbx", FileKind::Model, 0},
        {"Common\\glow.raw", FileKind::Texture, 128},
        {"Common\\glowN.raw", FileKind::Texture, 128},
        {"Common\\glowv1.fbx", FileKind::Model, 0},
        {"Common\\holzkiste.raw", FileKind::Texture, 256},
        {"Common\\holzkisteN.raw", FileKind::Texture, 256},
        {"Common\\intropic.tga", FileKind::Picture, 0},
        {"Common\\kiste1.fbx", FileKind::Model, 0},
        {"Common\\planebb.fbx", FileKind::Model, 0},
        {"Common\\presents.tga", FileKind::Picture, 0},
        {"Common\\pressenter.tga", FileKind::Picture, 0},
        {"Common\\sticky.fbx", FileKind::Model, 0},
        {"Common\\sticky.raw", FileKind::Texture, 128},
        {"Common\\stickyN.raw", FileKind::Texture, 128},
        // Menu hall.
        {"Common\\Presse\\crushed.raw", FileKind::Texture, 512},
        {"Common\\Presse\\crushedN.raw", FileKind::Texture, 512},
        {"Common\\Presse\\energy.fbx", FileKind::Model, 0},
        {"Common\\Presse\\engine.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\engineN2.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\engineoben1.fbx", FileKind::Model, 0},
        {"Common\\Presse\\engines.fbx", FileKind::Model, 0},
        {"Common\\Presse\\grossePresse.fbx", FileKind::Model, 0},
        {"Common\\Presse\\grossepresse.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\grossepresseN2.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\kiste1.fbx", FileKind::Model, 0},
        {"Common\\Presse\\kleinePresse2.fbx", FileKind::Model, 0},
        {"Common\\Presse\\kleinesRad.fbx", FileKind::Model, 0},
        {"Common\\Presse\\kugel1.fbx", FileKind::Model, 0},
        {"Common\\Presse\\lol.raw", FileKind::Texture, 256},
        {"Common\\Presse\\lolN.raw", FileKind::Texture, 256},
        {"Common\\Presse\\pod.fbx", FileKind::Model, 0},
        {"Common\\Presse\\podest.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\podestN.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\podest_innen.fbx", FileKind::Model, 0},
        {"Common\\Presse\\podest_innen.raw", FileKind::Texture, 512},
        {"Common\\Presse\\podest_innenN2.raw", FileKind::Texture, 512},
        {"Common\\Presse\\rad.raw", FileKind::Texture, 512},
        {"Common\\Presse\\radN.raw", FileKind::Texture, 512},
        {"Common\\Presse\\scheibe.fbx", FileKind::Model, 0},
        {"Common\\Presse\\scheibe2.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\scheibeN2.raw", FileKind::Texture, 1024},
        {"Common\\Presse\\select.fbx", FileKind::Model, 0},
        {"Common\\Presse\\selectLVL1.raw", FileKind::Texture, 512},
        {"Common\\Presse\\textlol.fbx", FileKind::Model, 0},
        {"Common\\Presse\\waende2.fbx", FileKind::Model, 0},
        {"Common\\Presse\\wand.raw", FileKind::Texture, 512},
        {"Common\\Presse\\wandN.raw", FileKind::Texture, 512},
        // The intro and menu music and the machine sounds.
        {"Media\\intro.wav", FileKind::Sound, 0},
        {"Media\\menu.wav", FileKind::Sound, 0},
        {"Media\\machine_1.wav", FileKind::Sound, 0},
        {"Media\\transformer-1.wav", FileKind::Sound, 0},
    };
    // Each level's picture, music and own files, from the generator's level table.
    for (const GeneratedLevel& level : generatedLevels()) {
        // The picture and music paths come from the level row, so renaming them in levels.cpp
        // moves them here too. They get side 0 because only textures have a fixed size.
        entries.push_back({level.picture.path, FileKind::Picture, 0});
        entries.push_back({level.music.path, FileKind::Sound, 0});
        // The level's own files are copied as levels.cpp lists them, kinds and texture sides
        // included.
        entries.insert(entries.end(), level.files.begin(), level.files.end());
    }
    return entries;
}

}  // namespace

const std::vector<ManifestEntry>& manifest() {
    // A function-local static, so allEntries and the generatedLevels() call inside it run only on
    // the first call. Every later call returns the same vector, and pointers from
    // findManifestEntry stay valid for the rest of the run.
    static const std::vector<ManifestEntry> entries = allEntries();
    return entries;
}

const ManifestEntry* findManifestEntry(const std::string& gamePath) {
    // A linear scan with an exact, case-sensitive match on the whole path text, backslashes
    // included. The result points into the static table; if no entry matches, the loop ends and
    // the function returns null.
    for (const ManifestEntry& entry : manifest())
        if (gamePath == entry.path) return &entry;
    return nullptr;
}

std::size_t expectedBytes(const ManifestEntry& entry) {
    // For these kinds, 0 means no size rule; checkTree in main.cpp then only checks that the file
    // exists.
    if (entry.kind != FileKind::Texture) return 0;
    // The side becomes a size_t before the multiplication, so the byte count is computed in
    // size_t. For a side of 1024 that gives 1024 * 1024 * 3 = 3145728 bytes.
    const std::size_t side = static_cast<std::size_t>(entry.textureSide);
    return side * side * 3;
}

}  // namespace datagen
