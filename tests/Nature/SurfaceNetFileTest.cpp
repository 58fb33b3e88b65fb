// The surface cache file: written from a generated net, read back through the main
// storage, and refused when it is malformed or was made for other geometry.
#include "Nature/SurfaceNet.h"

#include "SurfaceNetTestSupport.h"
#include "Utils/TuningTestSupport.h"

#include <cmath>
#include <optional>

namespace {

using namespace SurfaceNetTest;

// Makes surface cache files, either byte by byte or by saving a generated net, and checks what
// loading and saving them does. Header and Record append fields in file order, LoadBytes puts the
// bytes into the cache folder and loads them into a new net in `loaded`, and the tests then
// inspect that net and the log. Most log checks compare the whole captured text with these
// messages, so a changed character or a second line fails them.
constexpr const char* kBadFormat = "Error while loading surface, bad surface format. \n";
constexpr const char* kBadVersion = "Error while loading surface, bad surface file header version. \n";
constexpr const char* kOtherObject =
    "Warning trying to load surface, while object (to generate surface from) is different from hashed. \n";

// The defaults describe a valid file of 30 x 30 cells, each 300 / 30 = 10 units wide. A test
// overrides only the field it is about, with designated initializers, which must follow the
// declaration order.
struct HeaderFields {
    uint32_t format = 0;
    uint32_t version = 1;
    SurfaceHash hash; // the seeds: the hash of a null object
    float sizeX = 300.0f;
    float sizeY = 300.0f;
    float originX = -100.0f;
    float originY = 50.0f;
    int32_t cellsX = 30;
    int32_t cellsY = 30;
};

LittleEndianBytes Header(const HeaderFields& fields)
{
    LittleEndianBytes file;
    // Thirteen fields of four bytes make a 52-byte header: format at 0, version at 4, the hash at
    // 8, sizes at 20, cell sizes at 28, origin at 36 and cell counts at 44.
    file.Word(fields.format).Word(fields.version).Word(fields.hash.A).Word(fields.hash.B).Word(fields.hash.C);
    file.Float(fields.sizeX).Float(fields.sizeY);
    // Cell sizes are derived, so they agree with the counts: 2 cells over 300 give 150. A count of
    // 0 makes the cell size infinite as well.
    file.Float(fields.sizeX / static_cast<float>(fields.cellsX))
        .Float(fields.sizeY / static_cast<float>(fields.cellsY));
    file.Float(fields.originX).Float(fields.originY).Int(fields.cellsX).Int(fields.cellsY);
    return file;
}

void Record(LittleEndianBytes& file, int32_t row, int32_t column, float z)
{
    // x and y are written as -1, a position no test grid has a node at, so a loader that took
    // positions from the record would be noticed.
    file.Int(row).Int(column).Float(-1.0f).Float(-1.0f).Float(z);
}

class SurfaceNetFileTest : public TerrainTest {
protected:
    void Write(const std::string& name, const std::string& bytes)
    {
        // The cache folder is a root of the main storage, which is why Load later finds the file
        // by its bare name.
        TestSupport::WriteFile(CachePath(name), bytes);
    }

    // Loads `bytes` as "Surface.bin" for a null object into a fresh net.
    bool LoadBytes(const std::string& bytes, int requiredX = 0, int requiredY = 0)
    {
        Write("Surface.bin", bytes);
        // Destroys the net of an earlier call first, so a refused file cannot leave old nodes or a
        // built state to be checked by mistake.
        loaded.emplace();
        return loaded->Load("Surface.bin", nullptr, requiredX, requiredY);
    }

    // Empty until LoadBytes has run; dereference it only after that.
    std::optional<SurfaceNet> loaded;
};

TEST_F(SurfaceNetFileTest, SavedNetLoadsBackWithTheSameNodes)
{
    SurfaceNet generated;
    ASSERT_TRUE(generated.Generate(Ground(), 4, 4));
    generated.GetNet().RemoveNode(1, 3);
    // Links are rebuilt around the hole, because their counts are compared with those of the
    // loaded net at the end.
    generated.GetNet().BuildLinks();
    ASSERT_TRUE(generated.Save(CachePath("Grass_Surface01.bin").c_str()));

    const std::string bytes = TestSupport::ReadFile(CachePath("Grass_Surface01.bin"));
    // Of 5 x 5 = 25 nodes 24 are left, each a 20-byte record after the 52-byte header: 532 bytes.
    ASSERT_EQ(bytes.size(), 52u + 24u * 20u);
    const SurfaceHash hash = SurfaceHash::OfObject(Ground());
    EXPECT_EQ(WordAt(bytes, 0), 0u);
    EXPECT_EQ(WordAt(bytes, 4), 1u);
    EXPECT_EQ(WordAt(bytes, 8), hash.A);
    EXPECT_EQ(WordAt(bytes, 12), hash.B);
    EXPECT_EQ(WordAt(bytes, 16), hash.C);
    // Size, cell size (80 / 4 = 20) and origin, in the order of offsets 20 to 40.
    const float header[] = {80.0f, 80.0f, 20.0f, 20.0f, -30.0f, -20.0f};
    for (size_t i = 0; i < std::size(header); ++i)
        EXPECT_EQ(FloatAt(bytes, 20 + 4 * i), header[i]) << "field at " << 20 + 4 * i;
    EXPECT_EQ(WordAt(bytes, 44), 4u);
    EXPECT_EQ(WordAt(bytes, 48), 4u);
    // Column by column, rows ascending, the removed node skipped.
    size_t offset = 52;
    // With columns outermost the second record is row 1, column 0. The offset moves on only for
    // nodes that exist, so in column 3 the record of row 0 is followed by that of row 2.
    for (int column = 0; column <= 4; ++column)
        for (int row = 0; row <= 4; ++row) {
            const RegularNet::Node* node = generated.GetNet().GetNode(row, column);
            if (node == nullptr)
                continue;
            EXPECT_EQ(WordAt(bytes, offset), static_cast<uint32_t>(row));
            EXPECT_EQ(WordAt(bytes, offset + 4), static_cast<uint32_t>(column));
            EXPECT_EQ(FloatAt(bytes, offset + 8), node->GetPosition().x);
            EXPECT_EQ(FloatAt(bytes, offset + 12), node->GetPosition().y);
            EXPECT_EQ(FloatAt(bytes, offset + 16), node->GetHeight());
            offset += 20;
        }

    SurfaceNet net;
    ASSERT_TRUE(net.Load("Grass_Surface01.bin", Ground(), 4, 4));
    EXPECT_TRUE(net.IsBuilt());
    EXPECT_EQ(net.GetSourceObject(), Ground());
    const RegularNet& grid = net.GetNet();
    EXPECT_EQ(grid.GetFlatNodeCount(), 24);
    EXPECT_EQ(grid.GetCellWidth(), 20.0f);
    EXPECT_EQ(net.GetMaxX(), 50.0f);
    for (int row = 0; row <= 4; ++row)
        for (int column = 0; column <= 4; ++column) {
            const RegularNet::Node* original = generated.GetNet().GetNode(row, column);
            const RegularNet::Node* node = grid.GetNode(row, column);
            // Also proves that the hole survives the round trip: both nets must lack the same
            // node.
            ASSERT_EQ(node == nullptr, original == nullptr) << row << ", " << column;
            if (node == nullptr)
                continue;
            EXPECT_EQ(node->GetPosition(), original->GetPosition());
            EXPECT_EQ(node->GetValue(), 0.0f);
            EXPECT_EQ(node->GetLinkCount(), original->GetLinkCount());
        }
    EXPECT_EQ(net.GetMaxHeight(), generated.GetMaxHeight());
}

TEST_F(SurfaceNetFileTest, HeaderOnlyLoadsWithoutNodesAndRequiredCountsMustMatch)
{
    ASSERT_TRUE(LoadBytes(Header({}).bytes));
    EXPECT_TRUE(loaded->IsBuilt());
    EXPECT_EQ(loaded->GetNet().GetFlatNodeCount(), 0);
    EXPECT_EQ(loaded->GetNet().GetCellsX(), 30);
    EXPECT_EQ(loaded->GetNet().GetCellWidth(), 10.0f);
    EXPECT_EQ(loaded->GetNet().GetRandomNode(), nullptr);
    D3DXVECTOR3 point;
    // The point lies inside the box, at column 10 and row 5, so the answer is false for want of
    // nodes and not because of the range.
    EXPECT_FALSE(loaded->GetSurfacePoint(0.0f, 100.0f, &point));

    // A required count of 0 leaves that axis unchecked; the other one still has to match.
    EXPECT_TRUE(LoadBytes(Header({}).bytes, 30, 0));
    EXPECT_TRUE(LoadBytes(Header({}).bytes, 0, 30));
    const std::string before = NewLogText();
    EXPECT_EQ(before.find(kOtherObject), std::string::npos);
    for (const auto& [x, y] : {std::pair{31, 30}, std::pair{30, 31}, std::pair{31, 0}}) {
        // A new capture each turn, so the comparison below sees the message of one load only.
        const TuningTest::LogCapture log;
        EXPECT_FALSE(LoadBytes(Header({}).bytes, x, y)) << x << " x " << y;
        EXPECT_FALSE(loaded->IsBuilt());
        EXPECT_EQ(log.Text(), kOtherObject);
    }
}

TEST_F(SurfaceNetFileTest, RecordsTwiceOutsideOrCutShortAreHandled)
{
    // Two cells an axis give node rows and columns 0 to 2, with cells of 150 units.
    LittleEndianBytes file = Header({.cellsX = 2, .cellsY = 2});
    Record(file, 1, 2, 5.0f);
    Record(file, 1, 2, 6.0f); // the same slot again: replaces the first
    Record(file, 3, 0, 7.0f); // outside
    Record(file, 0, -1, 7.0f);
    Record(file, 0, 0, 1.0f);
    // One byte short of a record; the load still succeeds with what came before.
    file.bytes += std::string(19, '\x01'); // an incomplete record
    ASSERT_TRUE(LoadBytes(file.bytes));
    const RegularNet& grid = loaded->GetNet();
    EXPECT_EQ(grid.GetFlatNodeCount(), 2);
    ASSERT_NE(grid.GetNode(1, 2), nullptr);
    // Column 2 is at -100 + 2 * 150 = 200 and row 1 at 50 + 150 = 200; the -1 values of the record
    // are ignored.
    EXPECT_EQ(grid.GetNode(1, 2)->GetPosition(), D3DXVECTOR3(200.0f, 200.0f, 6.0f)) << "placed from the grid";
    // Neither 7.0 of the records outside the grid may count here.
    EXPECT_EQ(grid.GetMaxHeight(), 6.0f);
    EXPECT_EQ(grid.GetMinHeight(), 1.0f);
}

struct BadFile {
    const char* name;
    std::string bytes;
    const char* message;
};

TEST_F(SurfaceNetFileTest, MalformedOrForeignFilesAreRefusedWithTheirLine)
{
    const std::string valid = Header({}).bytes;
    // Each header differs from the valid one in a single field, so that field alone explains the
    // refusal. The 51 bytes stop one short of a full header.
    const BadFile cases[] = {
        {"format 1", Header({.format = 1}).bytes, kBadFormat},
        {"version 2", Header({.version = 2}).bytes, kBadVersion},
        {"other object", Header({.hash = SurfaceHash(1, 2, 3)}).bytes, kOtherObject},
        {"cells 0", Header({.cellsX = 0}).bytes, kBadFormat},
        {"cells -1", Header({.cellsY = -1}).bytes, kBadFormat},
        {"cells 5000", Header({.cellsX = 5000}).bytes, kBadFormat},
        {"NaN size", Header({.sizeX = std::nanf("")}).bytes, kBadFormat},
        {"size 0", Header({.sizeY = 0.0f}).bytes, kBadFormat},
        {"infinite origin", Header({.originX = INFINITY}).bytes, kBadFormat},
        {"51 bytes", valid.substr(0, 51), kBadFormat},
        {"empty", "", kBadFormat},
    };
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.name);
        const TuningTest::LogCapture log;
        EXPECT_FALSE(LoadBytes(bad.bytes));
        EXPECT_FALSE(loaded->IsBuilt());
        // Equality, not a search: one refusal logs exactly one line.
        EXPECT_EQ(log.Text(), bad.message);
    }

    const TuningTest::LogCapture log;
    SurfaceNet missing;
    EXPECT_FALSE(missing.Load("Missing.bin", nullptr, 0, 0));
    // An empty file, by contrast, exists and is reported as a bad format above.
    EXPECT_EQ(log.Text(), "") << "a missing file is not reported";
}

TEST_F(SurfaceNetFileTest, SavingAnUnbuiltNetOrToNowhereFails)
{
    SurfaceNet unbuilt;
    EXPECT_FALSE(unbuilt.Save(CachePath("Unbuilt.bin").c_str()));
    EXPECT_NE(NewLogText().find("Error while saving surface. Trying to save uninitialized surface.\n"),
              std::string::npos);
    // The refusal must come before the file is created.
    EXPECT_FALSE(std::filesystem::exists(CachePath("Unbuilt.bin")));

    SurfaceNet generated;
    ASSERT_TRUE(generated.Generate(Ground(), 2, 2));
    // This net is built, so only the folder that does not exist can make the save fail.
    EXPECT_FALSE(generated.Save(CachePath("no folder/Grass.bin").c_str()));
}

} // namespace
