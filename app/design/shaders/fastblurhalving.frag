#version 440
// The mean of the four samples fastblurhalving.vert places.

layout(location = 0) in vec2 sample0;
layout(location = 1) in vec2 sample1;
layout(location = 2) in vec2 sample2;
layout(location = 3) in vec2 sample3;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float xStep;
    float yStep;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 sum = texture(source, sample0) + texture(source, sample1) + texture(source, sample2) + texture(source, sample3);
    fragColor = sum * 0.25 * qt_Opacity;
}
