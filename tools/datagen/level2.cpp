#include "datagen.h"

void generateLevel2() {}
