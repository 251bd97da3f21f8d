#include "datagen.h"

void generateCommon() {}
