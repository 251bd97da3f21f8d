// Level 3: a hub with a deep shaft, a dais up a ramp and a far platform over
// two bridges. Three buttons, pressed in any order, win the level.
// Private to src/levels, its tests and the level table (core/globals/level_table.h);
// the game sees DefaultMap only.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "levels/level3_layout.h"
#include "levels/level_base.h"
#include "platform/physics/nx.h"

class Map3 : public LevelBase {
public:
    // Loads the ten models and places the scenery; no button is pressed yet.
    Map3();

    // Builds the three buttons, the fall plane and the two bridges; the
    // first init also loads the textures. Pressed buttons stay pressed.
    void init(NxScene* scene, NxActor* ball) override;
    // StatusWon once all three buttons have been pressed, else map3Status.
    int getStatus() override;

    NxActor* triggerActors[4] = {nullptr, nullptr, nullptr, nullptr};  // three buttons, fall plane
};

// The trigger report of level 3: records pressed buttons and the fall.
class Map3TriggerCallback : public NxUserTriggerReport {
public:
    void handleTrigger(NxShape& triggerShape, NxShape& otherShape, unsigned status) override;
};

// Level 3's file-scope state: the trigger handler has no level object.
extern std::vector<Sphere*> map3Models;  // scenery records, load order
extern int map3Status;                   // a LevelStatus value
extern bool buttonPressed1, buttonPressed2, buttonPressed3;
extern NxActor* map3Bridges[2];
extern Map3TriggerCallback map3TriggerCallback;
