// The game-wide state's storage: the record of what a run changes, its
// reset, the model records and the menu's camera stops (core/globals.h).
#include "core/globals.h"

#include "core/menu_layout.h"

GameGlobals gameGlobals;

void resetGameGlobals() { gameGlobals = GameGlobals(); }

Sphere screenQuadModel;
Sphere stickyBallModel, gforceBallModel, glowBallModel, glowCoreModel;
Sphere grossePresseModel, kleinePresse2Model, kleinesRadModel, waende2Model, podestInnenModel, podModel, enginesModel,
    engineoben1Model, textlolModel, energyModel, scheibeModel, selectModel, kiste1Model, kugel1Model;

const glm::vec3 menuCameraStops[4] = {menu_layout::cameraStops[0], menu_layout::cameraStops[1],
                                      menu_layout::cameraStops[2], menu_layout::cameraStops[3]};
