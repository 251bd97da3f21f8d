// Ball control. (Placeholder until ball control is built.)
#include "core/states.h"

void onAbilityReleased() {}
