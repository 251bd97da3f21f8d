#version 150
// The lit pass. Spaces: attributes in model space; model -> world,
// view -> camera eye, perspective -> clip. Lighting is done in world space
// (light_position, eye_position and light_position_glow are world points).
// The shadow lookups start from the camera eye-space position: the texture
// matrices take it into each shadow map.

uniform mat4 perspective;
uniform mat4 view;
uniform mat4 model;
uniform mat4 texture_matrix;  // camera eye -> main shadow map
uniform mat4 glow_texture_matrix0;  // camera eye -> glow face N's map
uniform mat4 glow_texture_matrix1;
uniform mat4 glow_texture_matrix2;
uniform mat4 glow_texture_matrix3;
uniform mat4 glow_texture_matrix4;
uniform mat4 glow_texture_matrix5;

in vec4 vertex;
in vec3 normal;
in vec2 TexCoord0;
in vec3 tangent;   // tangent-space frame of the triangle, model space
in vec3 binormal;
in vec3 vnormal;

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 frameTangent;   // tangent frame for the normal map, world space, unit
out vec3 frameBinormal;
out float frameWeight;   // 0..1: how far the normal map may bend the normal
out vec2 uv;
out vec4 shadowCoord;
out vec4 glowCoord0;  // the point in glow face N's map (homogeneous)
out vec4 glowCoord1;
out vec4 glowCoord2;
out vec4 glowCoord3;
out vec4 glowCoord4;
out vec4 glowCoord5;

void main()
{
    vec4 world = model * vertex;
    // The models are placed by rigid transforms, so the upper 3x3 of the
    // model matrix turns directions as well as it turns normals.
    mat3 turn = mat3(model);
    worldPosition = world.xyz;
    vec4 eyePosition = view * world;
    worldNormal = turn * normal;
    // The record's frame, made orthogonal to the vertex normal. Where it is
    // degenerate or disagrees with the surface (a triangle whose texture
    // coordinates gave no usable frame), the normal map is left out.
    vec3 n = normalize(worldNormal);
    vec3 t = turn * tangent;
    vec3 b = turn * binormal;
    vec3 f = turn * vnormal;
    t -= n * dot(n, t);
    b -= n * dot(n, b);
    float usable = (dot(t, t) > 1e-6 && dot(b, b) > 1e-6 && dot(f, f) > 1e-6) ? 1.0 : 0.0;
    frameTangent = usable > 0.0 ? normalize(t) : vec3(0.0);
    frameBinormal = usable > 0.0 ? normalize(b) : vec3(0.0);
    frameWeight = usable > 0.0 ? clamp(dot(normalize(f), n), 0.0, 1.0) : 0.0;
    uv = TexCoord0;
    shadowCoord = texture_matrix * eyePosition;
    // Left out by the linker in the lean copies without the glow light.
    glowCoord0 = glow_texture_matrix0 * eyePosition;
    glowCoord1 = glow_texture_matrix1 * eyePosition;
    glowCoord2 = glow_texture_matrix2 * eyePosition;
    glowCoord3 = glow_texture_matrix3 * eyePosition;
    glowCoord4 = glow_texture_matrix4 * eyePosition;
    glowCoord5 = glow_texture_matrix5 * eyePosition;
    gl_Position = perspective * eyePosition;
}
