// Level start and play frames. (Placeholder until play is built.)
#include "core/states.h"

void loadLevelFrame() {}
void playFrame() {}
void changeToMenu() {}
void setUpScreenQuad(bool) {}
void restoreScreenQuad() {}
void drawPicture(unsigned) {}
