// The game states' frames and the hooks between the game core's parts.
// The frame loop dispatches on gameState to one of these each frame.
#pragma once

// ---- Frames (one call per frame of that state; no arguments, globals in and out).
void introFrame();      // StateIntro
void enterMenuFrame();  // StateEnterMenu: one frame, draws nothing
void menuFrame();       // StateMenu: carousel step, menu scene, swap
void loadLevelFrame();  // StateLoadLevel: one frame
void playFrame();       // StatePlay

// ---- Hooks between parts of the game core.
// Enter released while gameState is StateMenu: the action of the current stop.
void menuEnterAction();
// Space released (any state): ends the current ball's ability.
void onAbilityReleased();
// The change from play to the menu (key M, end of the last level).
void changeToMenu();
// Screen-quad set-up for full-screen pictures; restoreScreenQuad puts the
// three saved matrices back.
void setUpScreenQuad(bool withTranslation = true);
void restoreScreenQuad();
// Draws a picture (GL texture name) through the screen quad, tinted by drawColor.
void drawPicture(unsigned picture);

// ---- Window callbacks (registered at start-up).
void onWindowSize(int width, int height);  // also the camera step after every intro and play swap
void onMouseWheel(int position);
void onMouseMove(int x, int y);
void onKey(int key, int action);
