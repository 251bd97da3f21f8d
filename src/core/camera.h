// The orbit camera: the eye circles the current ball at cameraOffset, and a
// ray from the ball towards the eye pulls the eye in front of obstacles.
// onWindowSize (states.h) is the camera step; the hit handler below does the
// distance and direction arithmetic for the next step.
#pragma once

#include "platform/physics/nx.h"

// The camera's raycast report. Carries no data; reads and writes the camera
// globals (currentDistance, desiredDistance, cameraYaw, cameraPitch,
// cameraOffset). Uses only the first hit the engine reports.
class myRaycastReport : public NxUserRaycastReport {
public:
    // Moves currentDistance towards the obstacle or desiredDistance and sets
    // cameraOffset from yaw, pitch and that distance. Always false (stop).
    bool handleHit(const NxRaycastHit& hit) override;
};

// The one report object given to every camera raycast.
extern myRaycastReport raycastReport;
