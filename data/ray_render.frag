#version 150
// Light shafts: the light-shaft image (unit 3) smeared along the line from
// each pixel towards the light's position on screen. The image shows the
// glowing core bright and everything in front of it black, so the streaks
// start where the core is visible and stop behind occluders.
//
// ray_center is the core's position in texture coordinates of the image;
// the renderer sets it from the camera of the light-shaft pass. Without it
// (or when the core is off screen) the streaks point at the image's centre.

uniform sampler2D TexSamplerRay;
uniform vec2 ray_center = vec2(0.5, 0.5);

in vec2 uv;

out vec4 fragColor;

const int sampleCount = 12;
const float density = 0.9;     // fraction of the way to the centre covered
const float decay = 0.88;      // weight kept from one sample to the next
const float exposure = 0.55;

void main()
{
    vec2 step = (uv - ray_center) * (density / float(sampleCount));
    vec2 position = uv;
    float weight = 1.0;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < sampleCount; ++i) {
        sum += textureLod(TexSamplerRay, position, 0.0).rgb * weight;
        weight *= decay;
        position -= step;
    }
    vec3 shafts = sum * (exposure / float(sampleCount)) * 4.0;
    fragColor = vec4(shafts, 1.0);
}
