// Orbit camera. (Placeholder until the camera is built.)
#include "core/states.h"

void onWindowSize(int, int) {}
