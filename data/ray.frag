#version 150
// The shining core is drawn bright, everything else black, so the overlay
// only adds light where the core is visible.

uniform vec4 color;

out vec4 fragColor;

void main()
{
    fragColor = color;
}
