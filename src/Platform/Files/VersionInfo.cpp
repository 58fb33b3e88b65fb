/*
 * Finds the running program's version resource, copies it out and looks up values in it by path.
 * The first two entry points share FindVersionBlock, which sets the last error. VerQueryValueA
 * works on the caller's copy alone: it reads the root block, then descends one child per path
 * part, with ReadBlock checking each block's bounds. The pointers it returns lie inside that copy,
 * so they last only as long as it does.
 */
#include "Platform/Files/VersionInfo.h"

#include "Platform/Files/FileSystem.h"
#include "Platform/Files/Resources.h"
#include "Platform/Win32/LastError.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t kBlockHeader = 3 * sizeof(WORD);

size_t AlignUp(size_t offset)
{
    // Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
    return (offset + 3) & ~size_t{3};
}

WORD ReadWord(const uint8_t* data)
{
    WORD value = 0;
    // memcpy avoids an unaligned read, since the data pointer carries no alignment guarantee.
    std::memcpy(&value, data, sizeof(value));
    return value;
}

bool SameFile(LPCSTR file)
{
    char own[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
    if (length == 0 || file == nullptr)
        return false;
    const std::string_view a(own, length);
    const std::string_view b(file);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Case and the two separators are folded, so "C:/App/x.exe" matches "c:\app\X.EXE".
               const auto fold = [](char c) { return c == '/' ? '\\' : static_cast<char>(std::tolower(c)); };
               return fold(x) == fold(y);
           });
}

// The program's version resource; null with the error set when the file has none.
const uint8_t* FindVersionBlock(LPCSTR file, DWORD& size)
{
    // Existence is tested first so that a missing file and a file without a version block give
    // different errors.
    if (file == nullptr || GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    HRSRC resource =
        SameFile(file) ? FindResourceA(nullptr, MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION) : nullptr;
    if (resource == nullptr) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    // size is written only on success; callers start it at 0.
    size = SizeofResource(nullptr, resource);
    return static_cast<const uint8_t*>(LockResource(LoadResource(nullptr, resource)));
}

// One block of the tree: its key, where its value and its children lie.
struct Block {
    const uint8_t* start = nullptr;
    size_t length = 0;
    size_t valueLength = 0; // in bytes
    std::string key;        // ASCII part of the UTF-16 key
    size_t valueOffset = 0;
    size_t childrenOffset = 0;
};

// Decodes the header and key at start and fails if the block or its value would run past the
// available bytes. On false, the block may be partly filled and must not be used.
bool ReadBlock(const uint8_t* start, size_t available, Block& block)
{
    if (available < kBlockHeader)
        return false;
    block.start = start;
    block.length = ReadWord(start);
    if (block.length < kBlockHeader || block.length > available)
        return false;
    const WORD type = ReadWord(start + 4);
    // Type 1 is text, whose value length is counted in 16-bit units; other types count bytes.
    block.valueLength = ReadWord(start + 2) * (type == 1 ? sizeof(WORD) : 1);
    size_t offset = kBlockHeader;
    block.key.clear();
    for (;;) {
        // Each character is checked against the block's length, so a key without its terminating
        // zero ends in failure.
        if (offset + sizeof(WORD) > block.length)
            return false;
        const WORD c = ReadWord(start + offset);
        offset += sizeof(WORD);
        if (c == 0)
            break;
        block.key += c < 0x80 ? static_cast<char>(c) : '?';
    }
    // Offsets count from the block's start. A 15-character key ends at 6 + 32 = 38, so the value
    // starts at 40; with 52 bytes of value the children start at 92.
    block.valueOffset = AlignUp(offset);
    block.childrenOffset = AlignUp(block.valueOffset + block.valueLength);
    // childrenOffset may pass the end when a block has no children; FindChild's loop then does not
    // run.
    return block.valueOffset + block.valueLength <= block.length;
}

bool KeysEqual(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool FindChild(const Block& parent, std::string_view key, Block& child)
{
    size_t offset = parent.childrenOffset;
    while (offset < parent.length) {
        // The child may use only what is left of its parent. A malformed child ends the search, as
        // its length cannot be relied on to reach the next one.
        if (!ReadBlock(parent.start + offset, parent.length - offset, child))
            return false;
        if (KeysEqual(child.key, key))
            return true;
        // A block that was read is at least 6 bytes long, so the offset moves on each round. The
        // padding keeps the next child on a four-byte boundary.
        offset += AlignUp(child.length);
    }
    return false;
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle != nullptr)
        *lpdwHandle = 0;
    DWORD size = 0;
    return FindVersionBlock(lptstrFilename, size) != nullptr ? size : 0;
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData)
{
    DWORD size = 0;
    const uint8_t* block = FindVersionBlock(lptstrFilename, size);
    if (block == nullptr)
        return FALSE;
    if (lpData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::memcpy(lpData, block, std::min(size, dwLen));
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen)
{
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr)
        return FALSE;
    const auto* start = static_cast<const uint8_t*>(pBlock);
    Block current;
    // No size is passed in, so the root's own length word serves as the limit.
    if (!ReadBlock(start, ReadWord(start), current))
        return FALSE;
    std::string_view path(lpSubBlock);
    while (!path.empty()) {
        // Leading backslashes are skipped, so "\" alone stays at the root. "\Name\Child" takes
        // "Name" first and leaves "\Child" for the next round.
        const size_t begin = path.find_first_not_of('\\');
        if (begin == std::string_view::npos)
            break;
        path.remove_prefix(begin);
        const size_t end = path.find('\\');
        const std::string_view key = path.substr(0, end);
        path = end == std::string_view::npos ? std::string_view() : path.substr(end);
        // A separate block is filled because FindChild still reads current as the parent.
        Block child;
        if (!FindChild(current, key, child))
            return FALSE;
        current = child;
    }
    if (current.valueLength == 0)
        return FALSE;
    *lplpBuffer = const_cast<uint8_t*>(current.start + current.valueOffset);
    if (puLen != nullptr)
        *puLen = static_cast<UINT>(current.valueLength);
    return TRUE;
}
