// qv_datagen ROOT: writes the game's run-time tree under ROOT.
#include <cstdio>

#include "datagen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_ROOT\n", argv[0]);
        return 2;
    }
    datagen::setOutputRoot(argv[1]);
    generateCommon();
    generatePictures();
    generateSounds();
    generateLevel1();
    generateLevel2();
    generateLevel3();
    generateMenu();
    return 0;
}
