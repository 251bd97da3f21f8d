// Input callbacks. (Placeholder until input is built.)
#include "core/states.h"

void onMouseWheel(int) {}
void onMouseMove(int, int) {}
void onKey(int, int) {}
