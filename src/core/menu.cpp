// Menu frames. (Placeholder until the menu is built.)
#include "core/states.h"

void enterMenuFrame() {}
void menuFrame() {}
void menuEnterAction() {}
