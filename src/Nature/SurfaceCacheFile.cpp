/*
 * Converts between the bytes of a surface cache and its header and node records. Reading walks a
 * byte pointer through the fields, while writing sends the same fields in the same order to a
 * stream, so a change to one side must be made on the other and in the size constants. Everything
 * passes through one 32-bit word routine per direction, which fixes the byte order on any machine.
 * Reading does not judge the values: HasUsableGrid is a separate check to make before a grid is
 * built from a header.
 */
#include "Nature/SurfaceCacheFile.h"

#include <array>
#include <bit>
#include <cmath>

namespace SurfaceCacheFile {

namespace {

// Lowest byte first: 04 03 02 01 gives 0x01020304. Each byte is widened to unsigned before its
// shift, so a high top byte cannot end up in a sign bit.
uint32_t ReadWord(const uint8_t* bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// Reads consecutive 32-bit fields from a byte position.
class FieldReader {
public:
    explicit FieldReader(const uint8_t* bytes) : m_Next(bytes) {}
    uint32_t Word() { return ReadWord(Advance()); }
    int32_t Int() { return static_cast<int32_t>(Word()); }
    float Float() { return std::bit_cast<float>(Word()); }

private:
    const uint8_t* Advance()
    {
        const uint8_t* at = m_Next;
        // Moves on by one field per read, so the order of the calls is the file layout.
        m_Next += sizeof(uint32_t);
        return at;
    }
    const uint8_t* m_Next;
};

bool WriteWord(FILE* file, uint32_t value)
{
    const std::array<uint8_t, 4> bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                       static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteInt(FILE* file, int32_t value)
{
    return WriteWord(file, static_cast<uint32_t>(value));
}

bool WriteFloat(FILE* file, float value)
{
    return WriteWord(file, std::bit_cast<uint32_t>(value));
}

// The finite test is what refuses infinity; NaN fails both tests.
bool IsUsableSize(float size)
{
    return std::isfinite(size) && size > 0.0f;
}

// Accepts 1 to 1024. The count is signed, so a negative value from a damaged file is refused here
// as well.
bool IsUsableCount(int32_t cells)
{
    return cells >= 1 && cells <= kMaxCells;
}

} // namespace

Header ReadHeader(const uint8_t* bytes)
{
    FieldReader reader(bytes);
    Header header;
    header.file.format = reader.Word();
    header.file.version = reader.Word();
    // Read into locals first because C++ does not fix the order in which arguments are evaluated;
    // three reads inside the call could mix up the hash words.
    const uint32_t a = reader.Word();
    const uint32_t b = reader.Word();
    header.file.hash.Set(a, b, reader.Word());
    header.sizeX = reader.Float();
    header.sizeY = reader.Float();
    header.cellWidth = reader.Float();
    header.cellHeight = reader.Float();
    header.originX = reader.Float();
    header.originY = reader.Float();
    header.cellsX = reader.Int();
    header.cellsY = reader.Int();
    return header;
}

NodeRecord ReadRecord(const uint8_t* bytes, size_t index)
{
    // Record 2, for example, starts at byte 52 + 2 * 20 = 92.
    FieldReader reader(bytes + kHeaderSize + index * kRecordSize);
    NodeRecord record;
    record.row = reader.Int();
    record.column = reader.Int();
    record.x = reader.Float();
    record.y = reader.Float();
    record.z = reader.Float();
    return record;
}

// The stored cell width and height are not tested, as readers work them out anew.
bool HasUsableGrid(const Header& header)
{
    return IsUsableCount(header.cellsX) && IsUsableCount(header.cellsY) && IsUsableSize(header.sizeX) &&
           IsUsableSize(header.sizeY) && std::isfinite(header.originX) && std::isfinite(header.originY);
}

// The chain stops at the first failed write, so after false the stream may hold part of a header.
bool WriteHeader(FILE* file, const Header& header)
{
    const SurfaceHash& hash = header.file.hash;
    return WriteWord(file, header.file.format) && WriteWord(file, header.file.version) &&
           WriteWord(file, hash.A) && WriteWord(file, hash.B) && WriteWord(file, hash.C) &&
           WriteFloat(file, header.sizeX) && WriteFloat(file, header.sizeY) &&
           WriteFloat(file, header.cellWidth) && WriteFloat(file, header.cellHeight) &&
           WriteFloat(file, header.originX) && WriteFloat(file, header.originY) &&
           WriteInt(file, header.cellsX) && WriteInt(file, header.cellsY);
}

bool WriteRecord(FILE* file, const NodeRecord& record)
{
    return WriteInt(file, record.row) && WriteInt(file, record.column) && WriteFloat(file, record.x) &&
           WriteFloat(file, record.y) && WriteFloat(file, record.z);
}

} // namespace SurfaceCacheFile
