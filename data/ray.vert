#version 150
// Light-shaft source image: every object in one flat colour, seen by the camera.

uniform mat4 perspective;
uniform mat4 view;
uniform mat4 model;

in vec4 vertex;

void main()
{
    gl_Position = perspective * view * model * vertex;
}
