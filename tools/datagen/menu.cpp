#include "datagen.h"

void generateMenu() {}
