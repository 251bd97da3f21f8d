#version 150
// The lit pass: colour texture (unit 0), normal map (unit 1), the main light
// with its shadow map (unit 7), the glowing ball's point light with its six
// shadow faces (units 10..14 and 9), ambient terms and a tint.
//
// The renderer also builds leaner copies of this program from this same
// source, with one or both of these defined after the version line, and
// draws with them where the left-out part cannot change the picture. A
// software rasteriser executes both sides of every branch, so a term that a
// uniform switches off still costs its full texture fetches unless it is
// compiled out:
//   NO_GLOW_LIGHT  the glowing ball's light is black (light_color_glow.rgb
//                  all zero or below): the glow term adds nothing.
//   NO_NORMAL_MAP  the record has no normal map, or a flat one (every texel
//                  the straight-up normal): the normal is the vertex normal.

uniform vec3 light_position;   // world
uniform vec3 eye_position;     // world
uniform vec4 light_color;
uniform vec4 ambient_color;
uniform sampler2D TexSampler;
uniform sampler2D normalMapSampler;
uniform sampler2D ShadowMap;
uniform sampler2D ShadowMap0;  // glow face looking along -x
uniform sampler2D ShadowMap1;  // +x
uniform sampler2D ShadowMap2;  // -z
uniform sampler2D ShadowMap3;  // +z
uniform sampler2D ShadowMap4;  // +y
uniform sampler2D ShadowMap5;  // -y
uniform vec3 light_position_glow;  // world
uniform vec4 light_color_glow;
uniform vec4 ambient_color_glow;
uniform vec4 color;                // tint of the whole result
// Set by the renderer: 0 when the record has no colour texture (drawn
// white) or no normal map (plain vertex normals). An unbound unit reads as
// black in GLSL, so the shader cannot tell by itself.
uniform int use_color_texture = 1;
uniform int use_normal_map = 1;

in vec3 worldPosition;
in vec3 worldNormal;
in vec3 frameTangent;   // unit, orthogonal to the normal
in vec3 frameBinormal;
in float frameWeight;
in vec2 uv;
in vec4 shadowCoord;
// The point in the six glow faces' maps (glow_texture_matrix0..5 applied in
// the vertex shader: the product is linear in the position, so it
// interpolates exactly, and a software rasteriser does that far cheaper
// than six matrix products per pixel).
in vec4 glowCoord0;
in vec4 glowCoord1;
in vec4 glowCoord2;
in vec4 glowCoord3;
in vec4 glowCoord4;
in vec4 glowCoord5;

out vec4 fragColor;

// Depth offsets against self-shadowing, in shadow-map depth units. The
// shadow passes draw back faces with a polygon offset, so lit faces sit
// well in front of what the maps hold and small offsets suffice.
const float mainShadowBias = 0.000004;
const float glowShadowBias = 0.0000001;

// 1 lit, 0 shadowed; outside the map's frustum nothing is shadowed. One
// tap: the game samples the main map with linear filtering, which already
// softens the edge, and every extra tap costs a software rasteriser a full
// texture fetch per pixel.
float shadowFactor(sampler2D map, vec4 coord, float bias)
{
    if (coord.w <= 0.0) return 1.0;
    vec3 p = coord.xyz / coord.w;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z >= 1.0) return 1.0;
    return p.z - bias <= textureLod(map, p.xy, 0.0).r ? 1.0 : 0.0;
}

// The glow light's shadow: the face whose 90-degree frustum holds the
// point, one tap (the faces are 512^2). A software rasteriser runs every
// branch, so all six maps are read; only the chosen face's value counts.
float glowShadowFactor(vec3 fromLight)
{
    vec3 a = abs(fromLight);
    int face;
    if (a.x >= a.y && a.x >= a.z)
        face = fromLight.x < 0.0 ? 0 : 1;
    else if (a.z >= a.y)
        face = fromLight.z < 0.0 ? 2 : 3;
    else
        face = fromLight.y > 0.0 ? 4 : 5;
    vec4 coord = face == 0 ? glowCoord0
               : face == 1 ? glowCoord1
               : face == 2 ? glowCoord2
               : face == 3 ? glowCoord3
               : face == 4 ? glowCoord4
                           : glowCoord5;
    if (coord.w <= 0.0) return 1.0;
    vec3 p = coord.xyz / coord.w;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z >= 1.0) return 1.0;
    float stored;
    if (face == 0)
        stored = textureLod(ShadowMap0, p.xy, 0.0).r;
    else if (face == 1)
        stored = textureLod(ShadowMap1, p.xy, 0.0).r;
    else if (face == 2)
        stored = textureLod(ShadowMap2, p.xy, 0.0).r;
    else if (face == 3)
        stored = textureLod(ShadowMap3, p.xy, 0.0).r;
    else if (face == 4)
        stored = textureLod(ShadowMap4, p.xy, 0.0).r;
    else
        stored = textureLod(ShadowMap5, p.xy, 0.0).r;
    return p.z - glowShadowBias <= stored ? 1.0 : 0.0;
}

// The surface normal, bent by the normal map in proportion to how well the
// record's tangent frame agrees with its surface (frameWeight, 0 for a
// degenerate or missing frame; worked out per vertex).
vec3 surfaceNormal(vec3 n)
{
#ifdef NO_NORMAL_MAP
    return n;
#else
    if (use_normal_map == 0 || frameWeight <= 0.0) return n;
    vec3 mapped = texture(normalMapSampler, uv).xyz * 2.0 - 1.0;
    vec3 bent = normalize(mapped.x * frameTangent + mapped.y * frameBinormal + mapped.z * n);
    return normalize(mix(n, bent, frameWeight));
#endif
}

void main()
{
    vec3 n = normalize(worldNormal);
    if (!gl_FrontFacing) n = -n;
    n = surfaceNormal(n);

    vec4 base = use_color_texture == 0 ? vec4(1.0) : texture(TexSampler, uv);
    vec3 toEye = normalize(eye_position - worldPosition);

    // Main light (far away, treated as a point light without fall-off).
    vec3 toLight = normalize(light_position - worldPosition);
    float diffuse = max(dot(n, toLight), 0.0);
    float specular = 0.0;
    float lit = 0.0;
    if (diffuse > 0.0) {
        lit = shadowFactor(ShadowMap, shadowCoord, mainShadowBias);
        // The 32nd power by five squarings: a software rasteriser's pow is
        // a log and an exp per pixel.
        float h = max(dot(n, normalize(toLight + toEye)), 0.0);
        h *= h;
        h *= h;
        h *= h;
        h *= h;
        h *= h;
        specular = h * 0.25;
    }
    vec3 light = light_color.rgb * (diffuse * lit);
    vec3 highlight = light_color.rgb * (specular * lit);

    // Glow light: a point light at the glowing ball, fading with distance.
#ifndef NO_GLOW_LIGHT
    if (max(light_color_glow.r, max(light_color_glow.g, light_color_glow.b)) > 0.0) {
        vec3 fromGlow = worldPosition - light_position_glow;
        float distance = length(fromGlow);
        vec3 toGlow = -fromGlow / max(distance, 1e-4);
        float glowDiffuse = max(dot(n, toGlow), 0.0);
        if (glowDiffuse > 0.0) {
            float fallOff = 1.0 / (1.0 + 0.01 * distance * distance);
            light += light_color_glow.rgb * (glowDiffuse * fallOff * glowShadowFactor(fromGlow));
        }
    }
#endif

    vec3 ambient = ambient_color.rgb + ambient_color_glow.rgb;
    vec3 result = base.rgb * (ambient + light) + highlight;
    fragColor = vec4(result, base.a) * color;
}
