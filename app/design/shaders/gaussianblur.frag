#version 440
// One direction of a separable Gaussian blur, run twice by GaussianBlurEffect.qml
// (across, then down). The weights are worked out here rather than written
// into a shader per blur size, so one shader compiled with the application
// serves every size.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // From one tap to the next, in texture coordinates.
    vec2 pixelStep;
    // Taps on each side of the centre.
    float kernelRadius;
    float deviation;
    // Premultiplied; used when `colorized` is 1.
    vec4 color;
    // 1: blur the coverage only and paint it in `color` (shadows, glows).
    float colorized;
};

layout(binding = 1) uniform sampler2D source;

// A loop bound that is a constant keeps the shader valid for GLSL ES 2 too;
// the taps beyond the kernel are skipped.
const int largestKernelRadius = 32;

void main()
{
    int reach = int(kernelRadius);
    float twoVariance = 2.0 * deviation * deviation;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int offset = -largestKernelRadius; offset <= largestKernelRadius; ++offset) {
        if (offset < -reach || offset > reach)
            continue;
        float weight = exp(-float(offset * offset) / twoVariance);
        sum += weight * texture(source, qt_TexCoord0 + pixelStep * float(offset));
        weights += weight;
    }
    sum /= weights;
    fragColor = (colorized > 0.5 ? color * clamp(sum.a, 0.0, 1.0) : sum) * qt_Opacity;
}
