// The table of every run-time file the game opens. Texture sides are the
// sizes the game passes to its texture loaders; a texture file holds exactly
// side * side * 3 bytes.
#include "manifest.h"

namespace datagen {

const std::vector<ManifestEntry>& manifest() {
    static const std::vector<ManifestEntry> entries = {
        // Shared models, textures and pictures.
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
        {"Common\\lvl1.tga", FileKind::Picture, 0},
        {"Common\\lvl2.tga", FileKind::Picture, 0},
        {"Common\\lvl3.tga", FileKind::Picture, 0},
        {"Common\\planebb.fbx", FileKind::Model, 0},
        {"Common\\presents.tga", FileKind::Picture, 0},
        {"Common\\pressenter.tga", FileKind::Picture, 0},
        {"Common\\sticky.fbx", FileKind::Model, 0},
        {"Common\\sticky.raw", FileKind::Texture, 128},
        {"Common\\stickyN.raw", FileKind::Texture, 128},
        // Level 1.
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
        // Level 2.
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
        // Level 3.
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
        // Music and machine sounds.
        {"Media\\intro.wav", FileKind::Sound, 0},
        {"Media\\menu.wav", FileKind::Sound, 0},
        {"Media\\lvl1.wav", FileKind::Sound, 0},
        {"Media\\lvl2.wav", FileKind::Sound, 0},
        {"Media\\lvl3.wav", FileKind::Sound, 0},
        {"Media\\machine_1.wav", FileKind::Sound, 0},
        {"Media\\transformer-1.wav", FileKind::Sound, 0},
    };
    return entries;
}

const ManifestEntry* findManifestEntry(const std::string& gamePath) {
    for (const ManifestEntry& entry : manifest())
        if (gamePath == entry.path) return &entry;
    return nullptr;
}

std::size_t expectedBytes(const ManifestEntry& entry) {
    if (entry.kind != FileKind::Texture) return 0;
    const std::size_t side = static_cast<std::size_t>(entry.textureSide);
    return side * side * 3;
}

}  // namespace datagen
