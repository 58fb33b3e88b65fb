// The net's cache file: read through the main storage, written at a disk path.
#include "Engine/Utils/Log/LogPrintf.h"
#include "Engine/Utils/Storage/MainStorage.h"
#include "Engine/Utils/Storage/ReadWholeFile.h"
#include "Nature/RegularNet.h"
#include "Nature/SurfaceCacheFile.h"
#include "Platform/Files/CrtFiles.h"

#include <memory>
#include <vector>

namespace {

const char* const kBadFormat = "Error while loading surface, bad surface format. \n";
const char* const kBadVersion = "Error while loading surface, bad surface file header version. \n";
const char* const kOtherObject =
    "Warning trying to load surface, while object (to generate surface from) is different from hashed. \n";

// The whole file, closed through the storage that opened it; false when the storage
// has no such file or cannot deliver it.
bool ReadWholeFile(const char* fileName, std::vector<uint8_t>& bytes)
{
    return Storage::ReadWholeFile(*Storage::GetMainStorage(), fileName, bytes);
}

bool RequiredCountMatches(int required, int32_t stored)
{
    return required == 0 || required == stored;
}

// Lets unique_ptr close the file on each way out of Save. The result of fclose is lost here, so
// Save flushes and checks by itself.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

bool RegularNet::Load(const char* fileName, const SurfaceHash& expected, int requiredCellsX,
                      int requiredCellsY)
{
    using namespace SurfaceCacheFile;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(fileName, bytes))
        return false;
    // ReadHeader gets a bare pointer without a length, so the size has to be checked before it is
    // called.
    if (bytes.size() < kHeaderSize) {
        LogPrintf("%s", kBadFormat);
        return false;
    }
    const Header header = ReadHeader(bytes.data());
    if (header.file.format != kFormat) {
        LogPrintf("%s", kBadFormat);
        return false;
    }
    if (header.file.version != kVersion) {
        LogPrintf("%s", kBadVersion);
        return false;
    }
    // The hash ties the cache to the object it was generated from; a difference means the stored
    // heights belong to another surface.
    if (!(header.file.hash == expected)) {
        LogPrintf("%s", kOtherObject);
        return false;
    }
    // The header comes from a file anyone may put in front of the resources: a grid
    // that cannot be built is refused before anything is allocated or divided.
    if (!HasUsableGrid(header)) {
        LogPrintf("%s", kBadFormat);
        return false;
    }
    m_SizeX = header.sizeX;
    m_SizeY = header.sizeY;
    m_CellWidth = header.cellWidth;
    m_CellHeight = header.cellHeight;
    m_OriginX = header.originX;
    m_OriginY = header.originY;
    m_CellsX = header.cellsX;
    m_CellsY = header.cellsY;
    if (!RequiredCountMatches(requiredCellsX, header.cellsX) ||
        !RequiredCountMatches(requiredCellsY, header.cellsY)) {
        LogPrintf("%s", kOtherObject);
        return false;
    }
    // The file counts cells and Init counts nodes, hence the + 1: 4 cells need 5 nodes. Init also
    // destroys the previous nodes and collections, and works out the cell sizes again from size
    // and count, replacing those taken from the header above.
    Init(header.originX, header.originY, header.sizeX, header.sizeY, header.cellsX + 1, header.cellsY + 1);
    // Whole-number division leaves out an incomplete record at the end: bytes for two and a half
    // records give 2.
    const size_t records = (bytes.size() - kHeaderSize) / kRecordSize;
    for (size_t index = 0; index < records; ++index) {
        const NodeRecord record = ReadRecord(bytes.data(), index);
        // The x and y of a record are not used, since AddNode derives them from row and column. It
        // ignores a slot outside the grid, and a later record for the same slot replaces the
        // earlier node. Links are not in the file, so BuildLinks has to run before a path search.
        AddNode(record.row, record.column, record.z);
    }
    return true;
}

bool RegularNet::Save(const char* path, const SurfaceHash& hash) const
{
    using namespace SurfaceCacheFile;
    const std::unique_ptr<FILE, FileCloser> file(crt::fopen(path, "wb"));
    if (file == nullptr)
        return false;
    Header header;
    header.file.hash = hash;
    header.sizeX = m_SizeX;
    header.sizeY = m_SizeY;
    header.cellWidth = m_CellWidth;
    header.cellHeight = m_CellHeight;
    header.originX = m_OriginX;
    header.originY = m_OriginY;
    header.cellsX = m_CellsX;
    header.cellsY = m_CellsY;
    // The flag also ends both loops below at the first write that fails.
    bool written = WriteHeader(file.get(), header);
    // Column by column, each from row 0 up.
    const int32_t rows = static_cast<int32_t>(m_Rows.size());
    // Init gives the rows equal length, so the first one speaks for the rest; a net without rows
    // writes just the header.
    const int32_t columns = rows == 0 ? 0 : static_cast<int32_t>(m_Rows[0].size());
    for (int32_t column = 0; column < columns && written; ++column)
        for (int32_t row = 0; row < rows && written; ++row)
            if (const Node* node = GetNode(row, column); node != nullptr) {
                const D3DXVECTOR3& position = node->GetPosition();
                written = WriteRecord(file.get(), {row, column, position.x, position.y, position.z});
            }
    // Written data may still sit in the stream's buffer, so a full disk can show up only at this
    // flush.
    return written && std::fflush(file.get()) == 0;
}
