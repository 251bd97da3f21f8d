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
// The rectangle (texture coordinates, grown by a texel for the linear
// filter) outside which the image is black. The renderer sets it when it
// knows it; a sample whose filter reads nothing of it adds exactly zero and
// is not taken. The defaults bound nothing.
uniform vec2 ray_bright_min = vec2(-1.0e6);
uniform vec2 ray_bright_max = vec2(1.0e6);

in vec2 uv;

out vec4 fragColor;

const int sampleCount = 12;
const float density = 0.9;     // fraction of the way to the centre covered
const float decay = 0.88;      // weight kept from one sample to the next
const float exposure = 0.55;

// The samples that can fall in the bright rectangle: sample i lies at
// uv - i * step, so along each axis the rectangle holds an interval of i.
// A sample more on each side makes up for rounding.
void brightSamples(vec2 step, out int first, out int last)
{
    float low = 0.0, high = float(sampleCount - 1);
    for (int axis = 0; axis < 2; ++axis) {
        float s = step[axis];
        float fromMin = uv[axis] - ray_bright_min[axis];
        float fromMax = uv[axis] - ray_bright_max[axis];
        if (s > 0.0) {
            low = max(low, fromMax / s);
            high = min(high, fromMin / s);
        } else if (s < 0.0) {
            low = max(low, fromMin / s);
            high = min(high, fromMax / s);
        } else if (fromMin < 0.0 || fromMax > 0.0) {
            high = -2.0;  // every sample is the pixel itself, outside it
        }
    }
    // Clamped before the conversion: an unbounded side gives huge values.
    low = clamp(low, 0.0, float(sampleCount));
    high = clamp(high, -2.0, float(sampleCount));
    first = max(int(floor(low)) - 1, 0);
    last = min(int(ceil(high)) + 1, sampleCount - 1);
}

void main()
{
    vec2 step = (uv - ray_center) * (density / float(sampleCount));
    int first, last;
    brightSamples(step, first, last);
    vec2 position = uv;
    float weight = 1.0;
    vec3 sum = vec3(0.0);
    // The same walk as over every sample, reading only where light can be.
    for (int i = 0; i < first; ++i) {
        weight *= decay;
        position -= step;
    }
    for (int i = first; i <= last; ++i) {
        sum += textureLod(TexSamplerRay, position, 0.0).rgb * weight;
        weight *= decay;
        position -= step;
    }
    vec3 shafts = sum * (exposure / float(sampleCount)) * 4.0;
    fragColor = vec4(shafts, 1.0);
}
