/*
 * Builds tiny one-colour decoder frames by hand and checks that videoPictureOf turns them into the
 * expected RGB colours. frameOf writes the luma for all four pixels and a single chroma pair
 * shared by the whole 2 x 2 block. The test runs every colour case through both 4:2:0 layouts and
 * allows up to 3 per channel of rounding difference.
 */
#include "screens/dashboard/player/VideoPicture.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Sample {
    uchar luma;
    uchar cb;
    uchar cr;
};

// A 2 x 2 picture of one colour in the 4:2:0 layout a software decoder hands out.
QVideoFrame frameOf(QVideoFrameFormat::PixelFormat format, Sample colour, bool fullRange)
{
    QVideoFrameFormat shape(QSize(2, 2), format);
    // The range decides which luma span maps from black to white. In studio range 16 gives 0 and
    // 235 gives 255; in full range 128 grey stays 128.
    shape.setColorRange(fullRange ? QVideoFrameFormat::ColorRange_Full : QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(shape);
    // A frame that cannot be mapped comes back default-constructed rather than half written.
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Each row is filled on its own because bytesPerLine can be wider than the two visible pixels.
    for (int row = 0; row < 2; ++row)
        std::memset(frame.bits(0) + row * frame.bytesPerLine(0), colour.luma, 2);
    // In a 2 x 2 picture each chroma plane holds one sample. YUV420P keeps Cb and Cr in planes 1
    // and 2, while NV12 interleaves Cb then Cr in plane 1.
    if (format == QVideoFrameFormat::Format_YUV420P) {
        frame.bits(1)[0] = colour.cb;
        frame.bits(2)[0] = colour.cr;
    } else {
        frame.bits(1)[0] = colour.cb;
        frame.bits(1)[1] = colour.cr;
    }
    frame.unmap();
    return frame;
}

int largestDifference(QRgb a, QRgb b)
{
    // This is the largest single-channel gap, with alpha ignored; for example, (255,0,0) against
    // (253,2,0) gives 2.
    return qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))));
}

// The decoder's Y'CbCr samples come out as the colours BT.601 gives them,
// in studio or full range, from either 4:2:0 layout.
TEST(VideoPicture, ConvertsTheDecodersSamplesToTheirColours)
{
    struct Case {
        const char* name;
        Sample sample;
        bool fullRange;
        QRgb expected;
    };
    const Case cases[] = {
        {"studio black", {16, 128, 128}, false, qRgb(0, 0, 0)},
        {"studio white", {235, 128, 128}, false, qRgb(255, 255, 255)},
        {"studio red", {81, 90, 240}, false, qRgb(255, 0, 0)},
        {"studio green", {145, 54, 34}, false, qRgb(0, 255, 0)},
        {"studio blue", {41, 240, 110}, false, qRgb(0, 0, 255)},
        {"full grey", {128, 128, 128}, true, qRgb(128, 128, 128)},
        {"full red", {76, 85, 255}, true, qRgb(255, 0, 0)},
    };
    for (const auto format : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_NV12}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format == QVideoFrameFormat::Format_NV12 ? " NV12" : " YUV420P"));
            const QImage picture = videoPictureOf(frameOf(format, c.sample, c.fullRange));
            // ASSERT stops this case before pixel() can read past a smaller picture.
            ASSERT_EQ(picture.size(), QSize(2, 2));
            // The frame is uniform, so two opposite corners stand for all four pixels.
            for (const QPoint& point : {QPoint(0, 0), QPoint(1, 1)})
                EXPECT_LE(largestDifference(picture.pixel(point), c.expected), 3)
                    << qPrintable(QColor(picture.pixel(point)).name());
        }
    }
}

} // namespace
