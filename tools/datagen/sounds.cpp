#include "datagen.h"

void generateSounds() {}
