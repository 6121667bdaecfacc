#version 440
// The source's coverage filled with a two-stop linear gradient. The place
// along the gradient is measured as the compatibility module's
// LinearGradient measures it, so text filled before keeps its look.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // The gradient's start, in unit coordinates of the item.
    vec2 startPoint;
    // The direction's sine and cosine, measured in pixels.
    vec2 direction;
    // One over the gradient's length in unit coordinates.
    float inverseLength;
    // Premultiplied colours at the two stops' positions.
    vec4 firstColor;
    vec4 secondColor;
    float firstPosition;
    float secondPosition;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    float along = dot((qt_TexCoord0 - startPoint) * inverseLength, direction);
    float between = clamp((along - firstPosition) / max(secondPosition - firstPosition, 1e-6), 0.0, 1.0);
    vec4 colour = mix(firstColor, secondColor, between);
    fragColor = colour * texture(source, qt_TexCoord0).a * qt_Opacity;
}
