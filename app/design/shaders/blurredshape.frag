#version 440
// A rounded rectangle in one colour, blurred with a Gaussian, worked out at
// each pixel instead of drawn, pictured and blurred in passes. Across a row
// the rectangle is one run of pixels, whose blur is a difference of two error
// functions; down the column the rows are summed at a few points, weighed by
// the Gaussian.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    // Premultiplied.
    vec4 color;
    // The effect's own size, and the rectangle's, centred in it; in points.
    vec2 itemSize;
    vec2 shapeSize;
    float cornerRadius;
    // The Gaussian's standard deviation, in points; above zero.
    float deviation;
};

const int rowsSummed = 8;

// The error function within 5e-4 (Abramowitz and Stegun, 7.1.27).
vec2 errorFunction(vec2 x)
{
    vec2 a = abs(x);
    vec2 d = 1.0 + (0.278393 + (0.230389 + (0.000972 + 0.078108 * a) * a) * a) * a;
    d *= d;
    return sign(x) * (1.0 - 1.0 / (d * d));
}

// How much of the blurred row at height `y` (from the centre) covers `x`.
float rowCoverage(float x, float y, vec2 halfSize)
{
    float intoCorner = max(abs(y) - (halfSize.y - cornerRadius), 0.0);
    float halfWidth = halfSize.x - cornerRadius + sqrt(max(cornerRadius * cornerRadius - intoCorner * intoCorner, 0.0));
    vec2 edges = errorFunction((vec2(x) + vec2(halfWidth, -halfWidth)) * (0.70710678 / deviation));
    return 0.5 * (edges.x - edges.y);
}

void main()
{
    vec2 halfSize = 0.5 * shapeSize;
    vec2 point = qt_TexCoord0 * itemSize - 0.5 * itemSize;
    // Rows further than three deviations weigh nothing; rows outside the
    // rectangle cover nothing.
    float first = clamp(point.y - 3.0 * deviation, -halfSize.y, halfSize.y);
    float last = clamp(point.y + 3.0 * deviation, -halfSize.y, halfSize.y);
    float step = (last - first) / float(rowsSummed);
    float coverage = 0.0;
    for (int i = 0; i < rowsSummed; ++i) {
        float row = first + (float(i) + 0.5) * step;
        float distance = (point.y - row) / deviation;
        coverage += rowCoverage(point.x, row, halfSize) * exp(-0.5 * distance * distance);
    }
    coverage *= step / (2.50662827 * deviation);
    fragColor = color * (qt_Opacity * clamp(coverage, 0.0, 1.0));
}
