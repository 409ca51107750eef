#include "png_preview.h"
#include "preview_decoder.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(PreviewPng, TheFrameAsRendered) {
    const Palette texture = distinctTexture();
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        ScratchDir dir;
        writePreviewPng(computedTables(), texture, -24, scale, dir / "p.png");
        expectFrame(decodePng(dir / "p.png"), renderFrame(computedTables(), texture, -24), scale);
    }
}
