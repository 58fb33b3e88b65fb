// The surface cache file (".bin"): a 52-byte header, then one 20-byte record per grid
// node, every field 32 bits little-endian. Read field by field from bytes, never by
// copying a structure, so the layout does not depend on the compiler.
#pragma once

#include "Nature/SurfaceHash.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace SurfaceCacheFile {

inline constexpr size_t kHeaderSize = 52;
inline constexpr size_t kRecordSize = 20;
inline constexpr uint32_t kFormat = 0;
inline constexpr uint32_t kVersion = 1;

// The first 20 bytes: what the file is and which object it was made from.
struct SurfaceFileHeader {
    uint32_t format = kFormat;
    uint32_t version = kVersion;
    SurfaceHash hash;
};

struct Header {
    SurfaceFileHeader file;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    // Informative: readers recompute the cell sizes from size and count.
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    int32_t cellsX = 0;
    int32_t cellsY = 0;
};

struct NodeRecord {
    int32_t row = 0;
    int32_t column = 0;
    // x and y are informative: readers place nodes from the grid.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Reads the header from the first kHeaderSize bytes; the caller checks the size.
Header ReadHeader(const uint8_t* bytes);
// Reads record `index` of a file whose bytes are `bytes`; the caller checks that the
// whole record lies inside the file.
NodeRecord ReadRecord(const uint8_t* bytes, size_t index);
// Whether a header's grid can be built: cell counts of 1 to kMaxCells and finite
// origin and sizes, the sizes above 0.
bool HasUsableGrid(const Header& header);
inline constexpr int32_t kMaxCells = 1024;

// Each returns false when the stream refused a byte.
bool WriteHeader(FILE* file, const Header& header);
bool WriteRecord(FILE* file, const NodeRecord& record);

} // namespace SurfaceCacheFile
