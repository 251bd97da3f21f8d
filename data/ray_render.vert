#version 150
// Light-shaft overlay: the screen quad, blended additively by the caller.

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
