// Draws the settings program's emblem, a glowing winged figure over a meadow at
// dusk, and writes the preview picture (a 320 x 240 JPEG) and the program icon
// (an .ico of 16, 32, 48 and 256 pixel PNG images), so no binary picture lives in
// the repository.
//
//     glimm_program_art <Preview.jpg> <Program.ico>
#include "EmblemPainter.h"
#include "ImageWriters.h"

#include <cstdio>

namespace {

constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 240;
constexpr int kIconSizes[] = {16, 32, 48, 256};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Preview.jpg> <Program.ico>\n", argv[0]);
        return 2;
    }
    const ProgramArt::Image preview = ProgramArt::PaintEmblem(kPreviewWidth, kPreviewHeight);
    if (!ProgramArt::WriteJpeg(preview, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::vector<ProgramArt::Image> icons;
    for (const int size : kIconSizes)
        icons.push_back(ProgramArt::PaintEmblem(size, size));
    if (!ProgramArt::WriteIcon(icons, argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
