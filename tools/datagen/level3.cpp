#include "datagen.h"

void generateLevel3() {}
