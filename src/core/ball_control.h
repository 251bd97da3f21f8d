// Ball control during play: pushes relative to the camera, ball choice and
// the three balls' abilities. Each runs once per play frame, before the
// frame's wait for the physics step, so its forces act in the step that the
// same frame starts. All do nothing while no physics scene exists.
// (onAbilityReleased, the Space release, is declared in states.h.)
#pragma once

// W, S, D, A held: push currentBall along the ground relative to the camera,
// with force = direction * mass * 500 * push factor * frameTime.
void pushCurrentBall();
// 1, 2, 3 held: the heavy, glowing or sticky ball becomes currentBall and
// ballPosition follows it at once.
void chooseBall();
// Space held: the current ball's ability (heavy ball pulls the others, the
// glowing ball shines and draws its six shadow faces, the sticky ball lifts).
void useAbility();
// The glow light's six shadow faces from glowLightPosition, bound to texture
// units 10-14 and 9 for the frame's lit pass; restores lightProjectionMatrix.
void glowShadowPass();
