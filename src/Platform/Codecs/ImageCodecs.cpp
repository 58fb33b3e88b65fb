/*
 * Picks a reader for an image held in memory by comparing its first bytes with the known
 * signatures, then passes the whole buffer on. TGA comes last because it is judged only by a
 * plausible header, which could also fit other data.
 */
#include "Platform/Codecs/ImageCodecs.h"

#include <cstring>

namespace Platform {

// Defined with the TGA reader: TGA has no signature, only a header to judge.
bool LooksLikeTga(const BYTE* data, size_t size);

bool DecodeImageFile(const void* data, size_t size, DecodedImage& out, std::string* error)
{
    std::string reason;
    const auto* bytes = static_cast<const BYTE*>(data);
    // The length is tested first, so a file shorter than the signature is never read past its end.
    const auto startsWith = [&](const char* signature, size_t length) {
        return size >= length && std::memcmp(bytes, signature, length) == 0;
    };
    bool decoded;
    if (bytes == nullptr || size == 0) {
        reason = "no image data";
        decoded = false;
    } else if (startsWith("DDS ", 4)) {
        decoded = DecodeDds(bytes, size, out, reason);
    } else if (startsWith("\x89PNG\r\n\x1a\n", 8)) {
        decoded = DecodePng(bytes, size, out, reason);
    } else if (startsWith("\xFF\xD8\xFF", 3)) {
        decoded = DecodeJpeg(bytes, size, out, reason);
    } else if (startsWith("BM", 2)) {
        decoded = DecodeBmp(bytes, size, out, reason);
    } else if (LooksLikeTga(bytes, size)) {
        decoded = DecodeTga(bytes, size, out, reason);
    } else {
        reason = "unknown image file format";
        decoded = false;
    }
    // On success the caller's string is left as it was.
    if (!decoded && error != nullptr)
        *error = reason;
    return decoded;
}

} // namespace Platform
