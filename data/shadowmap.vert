#version 150
// Depth from a light: the main light's 4096^2 map and the six glow faces.
// Spaces: vertex in model space; model -> world, view -> light eye,
// perspective -> light clip.

uniform mat4 perspective;
uniform mat4 view;
uniform mat4 model;

in vec4 vertex;

void main()
{
    gl_Position = perspective * view * model * vertex;
}
