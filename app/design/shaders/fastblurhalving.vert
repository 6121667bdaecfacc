#version 440
// One halving of FastBlurEffect's picture: four samples around each pixel,
// set off so that together they cover the neighbouring pixels unevenly
// (which hides the square pattern a plain box would leave).

layout(location = 0) in vec4 qt_Vertex;
layout(location = 1) in vec2 qt_MultiTexCoord0;

layout(location = 0) out vec2 sample0;
layout(location = 1) out vec2 sample1;
layout(location = 2) out vec2 sample2;
layout(location = 3) out vec2 sample3;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // One pixel of the output, in texture coordinates.
    float xStep;
    float yStep;
};

out gl_PerVertex { vec4 gl_Position; };

const float offCentre = 0.36;

void main()
{
    vec2 at = qt_MultiTexCoord0;
    sample0 = vec2(at.x + xStep, at.y + yStep * offCentre);
    sample1 = vec2(at.x + xStep * offCentre, at.y - yStep);
    sample2 = vec2(at.x - xStep * offCentre, at.y + yStep);
    sample3 = vec2(at.x - xStep, at.y - yStep * offCentre);
    gl_Position = qt_Matrix * qt_Vertex;
}
