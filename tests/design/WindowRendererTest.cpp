#include "design/WindowRenderer.h"

#include <gtest/gtest.h>

// Names as the drivers give them (GL_RENDERER).
TEST(WindowRenderer, TellsSoftwareRasterisersFromGraphicsProcessorsByName)
{
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        // Hardware drivers that are built on LLVM say so in their names.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        // A virtual machine's graphics passed through to the host's processor.
        {"virgl (NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowrenderer::isSoftwareRasteriserName(QByteArrayView(c.name)), c.software) << c.name;
}
