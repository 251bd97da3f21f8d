#version 150
// The picture bound on unit 0, tinted (and faded) by color.

uniform sampler2D TexSampler;
uniform vec4 color;

in vec2 uv;

out vec4 fragColor;

void main()
{
    fragColor = texture(TexSampler, uv) * color;
}
