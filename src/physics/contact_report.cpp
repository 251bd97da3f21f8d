// The contact handler: contact events of the balls set their push factors
// (1.0 while touching, 0.5 after leaving a contact) and the sticky ball's
// touch flag.
#include "core/globals.h"
#include "physics/physics_world.h"

MyContactReport contactReport;

void MyContactReport::handleContact(NxContactPair& pair, unsigned events) {
    NxActor* first = pair.actors[0];
    NxActor* second = pair.actors[1];
    // The event word is compared as a whole: combinations change nothing.
    switch (events) {
        case NxContactEndTouch:
            if (first == stickyBall) stickyFactor = 0.5f;
            if (first == glowBall) glowFactor = 0.5f;
            if (first == gforceBall) gforceFactor = 0.5f;
            stickFlag = false;
            break;
        case NxContactTouch:
            if (first == stickyBall || second == stickyBall) {
                stickyFactor = 1.0f;
                stickFlag = true;
            }
            break;
        case NxContactStartTouch:
            if (first == stickyBall || second == stickyBall) {
                stickyFactor = 1.0f;
                stickFlag = true;
            }
            if (first == glowBall) glowFactor = 1.0f;
            if (first == gforceBall) gforceFactor = 1.0f;
            break;
        default:
            break;
    }
}
