#version 150
// Pictures, strips and the menu's flat-shaded parts.

uniform mat4 perspective;
uniform mat4 view;
uniform mat4 model;

in vec4 vertex;
in vec2 TexCoord0;

out vec2 uv;

void main()
{
    uv = TexCoord0;
    gl_Position = perspective * view * model * vertex;
}
