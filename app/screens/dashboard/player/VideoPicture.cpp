/*
 * Turns a decoded frame into an RGB32 image on the processor. videoPictureOf maps the frame and
 * records in a Planes value where its luma and chroma samples lie. It then picks the BT.601 or
 * BT.709 coefficients and the studio or full range from the frame's format, and convert walks
 * every pixel with them. Frames of any other pixel format, and frames that cannot be mapped, go to
 * QVideoFrame::toImage instead.
 */
#include "VideoPicture.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>

namespace {

// Y'CbCr to R'G'B' (ITU-R BT.601 and BT.709), the luma and chroma already
// scaled to 0...1 and -0.5...0.5.
struct ColourMatrix {
    float redFromCr;
    float greenFromCb;
    float greenFromCr;
    float blueFromCb;
};
constexpr ColourMatrix bt601{1.402f, -0.344136f, -0.714136f, 1.772f};
constexpr ColourMatrix bt709{1.5748f, -0.187324f, -0.468124f, 1.8556f};

// Where the samples of one picture lie once the frame is mapped: planar
// (Cb and Cr each a plane) or semi-planar (Cb and Cr interleaved).
struct Planes {
    const uchar* luma;
    int lumaStride;
    const uchar* cb;
    const uchar* cr;
    int chromaStride;
    // 1 for planar, 2 for interleaved chroma.
    int chromaStep;
};

// Rounds rather than truncates, and keeps results outside the gamut within 0...255: 0.5 gives
// 128.0, so 128, and 1.02 gives 260.6, clamped to 255.
uchar toByte(float value)
{
    return uchar(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f));
}

QImage convert(const Planes& planes, QSize size, const ColourMatrix& matrix, bool fullRange)
{
    // Studio range: luma 16...235, chroma 16...240 (of 255).
    const float lumaOffset = fullRange ? 0.0f : 16.0f;
    // Studio example: a luma byte of 235 gives (235 - 16) / 219 = 1.0, white; 16 gives 0, black.
    const float lumaScale = fullRange ? 1.0f / 255.0f : 1.0f / 219.0f;
    const float chromaScale = fullRange ? 1.0f / 255.0f : 1.0f / 224.0f;
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uchar* luma = planes.luma + y * planes.lumaStride;
        // In 4:2:0 one chroma sample covers a 2x2 block of pixels, so rows 0 and 1 both read
        // chroma row 0.
        const int chromaRow = (y / 2) * planes.chromaStride;
        for (int x = 0; x < size.width(); ++x) {
            // With interleaved chroma the step of 2 skips the other component: pixel x = 4 reads
            // chroma offset 2 * 2 = 4.
            const int chroma = chromaRow + (x / 2) * planes.chromaStep;
            const float lightness = (float(luma[x]) - lumaOffset) * lumaScale;
            // Chroma is centred on 128 in both ranges: a studio Cb of 240 gives (240 - 128) / 224
            // = 0.5, the top of its span.
            const float cb = (float(planes.cb[chroma]) - 128.0f) * chromaScale;
            const float cr = (float(planes.cr[chroma]) - 128.0f) * chromaScale;
            out[x] = qRgb(toByte(lightness + matrix.redFromCr * cr),
                          toByte(lightness + matrix.greenFromCb * cb + matrix.greenFromCr * cr),
                          toByte(lightness + matrix.blueFromCb * cb));
        }
    }
    return image;
}

} // namespace

QImage videoPictureOf(const QVideoFrame& frame)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    if (format != QVideoFrameFormat::Format_YUV420P && format != QVideoFrameFormat::Format_NV12)
        return frame.toImage();
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return frame.toImage();
    // Both chroma planes are read with plane 1's stride. The step starts at 1, for planar chroma,
    // and NV12 changes it below.
    Planes planes{mapped.bits(0), mapped.bytesPerLine(0), nullptr, nullptr, mapped.bytesPerLine(1), 1};
    if (format == QVideoFrameFormat::Format_YUV420P) {
        planes.cb = mapped.bits(1);
        planes.cr = mapped.bits(2);
    } else {
        planes.cb = mapped.bits(1);
        // NV12's second plane holds Cb, Cr pairs, so Cr is the byte after Cb and consecutive pairs
        // lie two bytes apart.
        planes.cr = mapped.bits(1) + 1;
        planes.chromaStep = 2;
    }
    const QVideoFrameFormat shape = mapped.surfaceFormat();
    const bool bt709Space = shape.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    const bool fullRange = shape.colorRange() == QVideoFrameFormat::ColorRange_Full;
    QImage picture = convert(planes, mapped.size(), bt709Space ? bt709 : bt601, fullRange);
    // The image owns its pixels, so the mapping can end once convert has returned.
    mapped.unmap();
    return picture;
}
