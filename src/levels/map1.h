// Level 1: a start pad, a button spur, a sliding bridge and the goal pit.
// Private to src/levels, its tests and the level table (core/globals/level_table.h);
// the game sees DefaultMap only.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "levels/level1_layout.h"
#include "levels/level_base.h"
#include "platform/physics/nx.h"

class Map1 : public LevelBase {
public:
    // Loads the button, the crate and the six scenery models; fills
    // map1Models with this object's records.
    Map1();

    // Places the scenery, makes the six crates, the three triggers and the
    // bridge; the first init also loads the textures.
    void init(NxScene* scene, NxActor* ball) override;

    NxActor* triggerActors[3] = {nullptr, nullptr, nullptr};  // button, fall plane, goal; null if not made
};

// The trigger report of level 1: slides the bridge while something stays on
// the button, sets the status at the fall plane and at the goal.
class Map1TriggerCallback : public NxUserTriggerReport {
public:
    void handleTrigger(NxShape& triggerShape, NxShape& otherShape, unsigned status) override;
};

// Level 1's file-scope state: the trigger handler has no level object.
extern std::vector<Sphere*> map1Models;  // scenery records, load order; entry 5 is the bridge
extern int map1Status;                   // a LevelStatus value
extern NxActor* map1Bridge;              // the sliding bridge of the current scene, or null
extern Map1TriggerCallback map1TriggerCallback;
