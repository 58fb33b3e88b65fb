// The built renderer as a child process: headless on the GL backend, in testing mode,
// with a settings store, log folder and working folder of its own.
#include "Platform/Codecs/ImageCodecs.h"
#include "RendererChild.h"
#include "support/TestData.h"
#include "support/TestSandbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A shot of the scene, not of a cleared screen.
constexpr double kMinLuminanceDeviation = 10.0;
constexpr size_t kMinColours = 500;

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

struct ShotMeasure {
    double luminanceDeviation = 0.0;
    size_t colours = 0;
};

ShotMeasure Measure(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    Platform::DecodedImage image;
    std::string error;
    if (!Platform::DecodeJpeg(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), image, error))
        return {};
    const std::vector<BYTE>& pixels = image.Surface(0, 0).bytes; // B, G, R, A
    std::set<uint32_t> colours;
    double sum = 0.0;
    double squares = 0.0;
    const size_t count = pixels.size() / 4;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const double luminance = 0.114 * pixels[i] + 0.587 * pixels[i + 1] + 0.299 * pixels[i + 2];
        sum += luminance;
        squares += luminance * luminance;
        colours.insert(uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16);
    }
    const double mean = sum / double(count);
    return {std::sqrt(std::max(0.0, squares / double(count) - mean * mean)), colours.size()};
}

// Every shot is left as a PNG in the build's tests folder, to be looked at.
void KeepForInspection(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    Platform::DecodedImage image;
    std::string error;
    if (!Platform::DecodeJpeg(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), image, error))
        return;
    const std::vector<BYTE> png = Platform::EncodePng(image.Surface(0, 0).bytes.data(),
                                                      size_t(image.width) * 4, image.width, image.height);
    const fs::path kept =
        TestSupport::BuildFolder() / "renderer_smoke" / file.filename().replace_extension(".png");
    fs::create_directories(kept.parent_path());
    std::ofstream(kept, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

TEST(RendererSmoke, TestingModeRunEndsCleanlyWithShotsOfTheScene)
{
    ASSERT_TRUE(fs::exists(RendererChild::Program()));
    TestSupport::TempDir folder;
    const fs::path work = folder.Path() / "work";
    const fs::path logs = folder.Path() / "logs";
    fs::create_directories(work);
    fs::create_directories(logs);
    fs::create_directories(folder.Path() / "objects");
    RendererChild::WriteRegistry(folder.Path() / "registry", logs);
    for (const char* font : {"NewFont.fnt", "SmallFont.fnt"})
        fs::copy_file(RendererChild::Program().parent_path() / font, work / font);

    const std::string command =
        "cd " + Quoted(work) + " && env -u DISPLAY GLIMM_RENDER_BACKEND=gl" +
        " GLIMM_MONITORS=640x360@60 GLIMM_REGISTRY_DIR=" + Quoted(folder.Path() / "registry") +
        " GLIMM_OBJECTS_DIR=" + Quoted(folder.Path() / "objects") + " " + Quoted(RendererChild::Program()) +
        " /TESTINGMODE=3,2,2";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    for (int shot = 1; shot <= 3; ++shot) {
        const fs::path file = work / ("Glimm Wyldra0" + std::to_string(shot) + ".jpg");
        ASSERT_TRUE(fs::exists(file)) << file;
        const ShotMeasure measure = Measure(file);
        KeepForInspection(file);
        EXPECT_GE(measure.luminanceDeviation, kMinLuminanceDeviation) << file;
        EXPECT_GT(measure.colours, kMinColours) << file;
    }
    EXPECT_FALSE(fs::exists(work / "Glimm Wyldra04.jpg"));

    std::ifstream log(logs / "Glimm Wyldra.log");
    ASSERT_TRUE(log.is_open());
    std::string line;
    bool loaded = false;
    while (std::getline(log, line)) {
        // The optional BASS music library is not part of this system: without it the
        // music player plays through its own streams, and says so once.
        if (line.ends_with("Loading bass library FAILED!"))
            continue;
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
        EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
        // The loading ends with its count at the total, the sounds' share included.
        EXPECT_EQ(line.find("Loading index:"), std::string::npos) << line;
        loaded = loaded || line.find("Loading scene...") != std::string::npos;
    }
    EXPECT_TRUE(loaded);
}

} // namespace
