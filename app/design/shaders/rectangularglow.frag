#version 440
// A soft rounded-rectangle glow: the coverage falls off smoothly across a
// band at each edge, its width relative to the item's size.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // Premultiplied.
    vec4 color;
    // The falling band's width, as a fraction of the item's width and height.
    float relativeSizeX;
    float relativeSizeY;
    // Half the glow's spread: how much of the band stays at full strength.
    float spread;
};

float linearstep(float from, float to, float value)
{
    return clamp((value - from) / (to - from), 0.0, 1.0);
}

void main()
{
    float coverage = smoothstep(0.0, relativeSizeX, 0.5 - abs(0.5 - qt_TexCoord0.x))
                   * smoothstep(0.0, relativeSizeY, 0.5 - abs(0.5 - qt_TexCoord0.y));
    float strength = linearstep(spread, 1.0 - spread, coverage);
    fragColor = color * qt_Opacity * strength * strength;
}
