// Level 2, the middle level: platforms that rise and sink, a see-saw, a
// lift, a shuttling wall, a turning roller and a bridge that sinks some
// seconds after something has reached it.
// Private to src/levels, its tests and the level table (core/globals/level_table.h);
// the game sees DefaultMap only.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "levels/level2_layout.h"
#include "levels/level_base.h"
#include "platform/physics/nx.h"

class Map2 : public LevelBase {
public:
    // Loads the eleven scenery models and the button model.
    Map2();

    // Puts the machinery back to its start and builds the triggers and the
    // seven moving parts; the first init also loads the textures.
    void init(NxScene* scene, NxActor* ball) override;
    // Advances the roller, the wall and the bridge by one step, then answers
    // the button model (the drawing asks ten times per trigger per pass).
    Sphere* getButtonModel() override;

    NxActor* triggerActors[8] = {};  // TriggerActor, 2, 3, 4, 5, 6, 7, 8
};

// The trigger report of level 2: buttons move the platforms and the lift,
// switches unlock the platforms, stop the wall and arm the bridge; the goal
// and the fall plane set the status.
class Map2TriggerCallback : public NxUserTriggerReport {
public:
    void handleTrigger(NxShape& triggerShape, NxShape& otherShape, unsigned status) override;
};

// Level 2's file-scope state: the trigger handler has no level object.
extern std::vector<Sphere*> map2Models;  // scenery records; entries 0, 5, 6, 7, 9, 10 follow moving parts
extern int map2Status;                   // a LevelStatus value
extern NxActor *platformA, *platformB, *platformC, *liftPlatform, *movingWall, *roller, *sinkingBridge;
extern NxActor* bridgeTrigger;  // "TriggerActor6", sinks with the bridge
extern bool platformsEnabled;   // the pair and the see-saw answer their buttons
extern bool platformDirection;  // true: the pair rises, the see-saw lowers B and raises C
extern bool wallEnabled;
extern bool wallDirection;     // true: towards +z
extern bool bridgeTimerArmed;  // true until the bridge trigger starts the timer
extern int bridgeTimerStart;   // whole seconds of the clock when the timer started
extern float rollerAngle;      // radians
extern Map2TriggerCallback map2TriggerCallback;

// One step of the level's drawn movers (roller, wall, bridge), as each
// getButtonModel call makes it. The game's clock (glfw2::glfwGetTime) is
// read only while the bridge waits to sink.
void advanceMap2Movers();
