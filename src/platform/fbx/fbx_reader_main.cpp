// quorvane_fbx_reader: the program the game starts to read its FBX files
// with Assimp, away from the game's own process (see fbx_reader.cpp).
#include "platform/fbx/fbx_reading.h"

int main(int argc, char** argv) { return fbx::runReader(argc, argv); }
