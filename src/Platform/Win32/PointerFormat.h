// Pointers in the form the system's logs print them with "%p": upper-case
// hexadecimal without prefix, at least eight digits ("00000000" for null, more
// digits only for addresses above 4 GB). glibc's "%p" prints "0x..." or "(nil)", so
// code above the layer never passes a pointer to "%p": it formats the pointer here
// and passes the text to "%s", keeping the surrounding text, e.g.
//
//     LogPrintf("VertexShader: 0x%s\n", Platform::FormatPointer(shader).c_str());
#pragma once

#include <string>

namespace Platform {

std::string FormatPointer(const void* pointer);

} // namespace Platform
