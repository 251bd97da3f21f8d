// The actor names shared by all levels.
#include "levels/default_map.h"

// One definition each: an actor named through any other pointer to the same
// text is not recognised by the trigger handlers.
const char* const triggerActorName = "TriggerActor";
const char* const triggerActor1Name = "TriggerActor1";
const char* const triggerActor2Name = "TriggerActor2";
const char* const triggerActor3Name = "TriggerActor3";
const char* const triggerActor4Name = "TriggerActor4";
const char* const triggerActor5Name = "TriggerActor5";
const char* const triggerActor6Name = "TriggerActor6";
const char* const triggerActor7Name = "TriggerActor7";
const char* const triggerActor8Name = "TriggerActor8";
const char* const hiddenActorName = "do_not_render_me_please";
