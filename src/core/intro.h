// The intro's timeline steps, apart from its drawing so that they can run
// against a test clock (glfw2::setTimeSourceForTesting) without a window.
#pragma once

// Seconds after start-up at which the intro loads every remaining model.
constexpr double introLoadTime = 12.0;

// Steps pictureFade for this frame and returns the picture to show (a GL
// texture name; 0 = none). Reads the clock anew at every bound.
unsigned introPictureStep();
// One step of the press-Enter strip's pulse (only once the assets are loaded).
void introPulseStep();
// Loads the balls and the menu hall (models, then textures) and sets
// menuObjectModel and assetsLoaded. Files that fail leave empty records.
void loadIntroAssets();
