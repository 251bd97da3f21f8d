#include "datagen.h"

void generatePictures() {}
