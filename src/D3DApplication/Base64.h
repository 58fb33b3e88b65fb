// Base64 with the standard alphabet and "=" padding, no line breaks: the crash
// report mail's attachments are written this way.
#pragma once

#include <cstddef>
#include <string>

std::string Base64Encode(const unsigned char* bytes, size_t length);
