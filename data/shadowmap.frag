#version 150
// Only the depth counts; the colour mask is off while this program draws.

out vec4 fragColor;

void main()
{
    fragColor = vec4(1.0);
}
