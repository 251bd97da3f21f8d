#include "datagen.h"

void generateLevel1() {}
