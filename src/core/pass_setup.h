// The set-ups of the game core's render passes, shared by the play frame,
// the menu scene and the glow light. Every GL step goes through the play
// services, in the order given here, so the order tests see each pass.
#pragma once

#include <functional>

class PlayServices;

// A depth-only pass into a shadow target of side x side texels: the target
// bound, the viewport set to the whole target (unless setViewport is false:
// then it stays as the previous pass left it), depth cleared, colour writes
// off; then aimLight (sets lightViewMatrix, world -> light eye), front faces
// culled, and drawCasters.
void drawDepthPass(PlayServices& services, unsigned framebuffer, int side, bool setViewport,
                   const std::function<void()>& aimLight, const std::function<void()>& drawCasters);

// The main light's shadow map (shadowFbo, shadowMapSize): drawDepthPass
// inside the polygon offset, then updateShadowMatrix, which takes the
// camera's viewMatrix as it stands.
void drawMainShadowMap(PlayServices& services, const std::function<void()>& aimLight,
                       const std::function<void()>& drawCasters);

// A pass that draws colour: the target bound, the viewport width x height,
// colour writes on, colour and depth cleared, back faces culled.
void beginColorPass(PlayServices& services, unsigned framebuffer, int width, int height);

// beginColorPass into the window, at the size every window pass is drawn for.
void beginWindowPass(PlayServices& services);
