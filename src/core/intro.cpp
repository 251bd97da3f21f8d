// Intro frames. (Placeholder until the intro is built.)
#include "core/states.h"

void introFrame() {}
