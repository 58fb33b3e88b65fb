// Golden images of the render tests: pixels read back from a surface, compared
// with a BMP in tests/data/render/ within a stated tolerance.
//
// GLIMM_UPDATE_GOLDENS=1 rewrites the golden instead of comparing. A mismatch keeps
// the actual image and a difference image (each channel's difference x 8) under
// <build>/tests/golden-failures/ for inspection.
#pragma once

#include "Platform/D3D9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// 32-bit pixels as A8R8G8B8, row 0 at the top.
struct Image {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The pixels of an A8R8G8B8 or X8R8G8B8 surface (through LockRect, or through
// GetRenderTargetData for a render target that cannot be locked).
Image ReadSurface(IDirect3DDevice9* device, IDirect3DSurface9* surface);
// The back buffer of swap chain 0; with a size, only its top-left size x size pixels.
Image ReadBackBuffer(IDirect3DDevice9* device, UINT size = 0);

struct GoldenTolerance {
    int channel = 2;     // largest difference of one colour channel that still matches
    size_t outliers = 0; // pixels allowed to differ by more
};

// Compares `image` with tests/data/render/<name>.bmp (alpha is not compared).
::testing::AssertionResult MatchesGolden(const Image& image, const std::string& name,
                                         GoldenTolerance tolerance = {});

// BMP files of 24-bit pixels, bottom-up as the format stores them.
bool WriteBmp(const std::string& path, const Image& image);
bool ReadBmp(const std::string& path, Image& image);

// Whether the gl backend can run here; GLIMM_REQUIRE_GL=1 turns a test's skip into a failure.
bool GLAvailable();
bool GLRequired();
// GLAvailable for a test's set-up or body: when false, the current test has failed
// (GLIMM_REQUIRE_GL=1) or been skipped, and the caller returns.
bool GLReadyForTest();

// Largest channel difference of two colours (alpha ignored).
int ColorDistance(uint32_t a, uint32_t b);

} // namespace TestSupport
