// Comment blocks in a shader token stream: how data rides along with the code.
//
// A block is a comment token, then a four-character code, then the data. Data longer
// than one comment can hold is split over consecutive blocks of the same code, which a
// reader joins in order.
#pragma once

#include "Platform/Shaders/ShaderTokens.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Platform::ShaderTokens {

// Appends `bytes` (zero-padded to whole DWORDs) as one or more blocks tagged `fourCC`.
inline void AppendCommentBlocks(std::vector<DWORD>& tokens, DWORD fourCC, const std::vector<BYTE>& bytes)
{
    const size_t dwords = (bytes.size() + 3) / 4;
    const size_t perBlock = MaxCommentDwords - 1;
    size_t done = 0;
    do {
        const size_t count = std::min(perBlock, dwords - done);
        tokens.push_back(CommentToken(static_cast<DWORD>(count + 1)));
        tokens.push_back(fourCC);
        const size_t start = tokens.size();
        tokens.resize(start + count, 0);
        const size_t byteOffset = done * 4;
        const size_t byteCount = std::min(bytes.size() - byteOffset, count * 4);
        if (byteCount > 0)
            std::memcpy(&tokens[start], bytes.data() + byteOffset, byteCount);
        done += count;
    } while (done < dwords);
}

// Joins the data of every block tagged `fourCC` among the comments that directly follow
// the version token; reads no further than `count` tokens.
inline std::vector<BYTE> CollectCommentBlocks(const DWORD* tokens, size_t count, DWORD fourCC)
{
    std::vector<BYTE> bytes;
    size_t pos = 1;
    while (pos < count && IsCommentToken(tokens[pos])) {
        const size_t length = CommentLength(tokens[pos]);
        if (length == 0 || pos + 1 + length > count)
            break;
        if (tokens[pos + 1] == fourCC) {
            const auto* data = reinterpret_cast<const BYTE*>(&tokens[pos + 2]);
            bytes.insert(bytes.end(), data, data + (length - 1) * 4);
        }
        pos += 1 + length;
    }
    return bytes;
}

} // namespace Platform::ShaderTokens
