// A dialog template read from its binary layout (DLGTEMPLATE or DLGTEMPLATEEX),
// texts converted to the ANSI code page as the "A" calls hand them out.
#pragma once

#include "Platform/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Windowing {

struct DialogUnitRect {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    DialogUnitRect rect;
    int id = 0;
    std::string className;
    std::string text;
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    DialogUnitRect rect;
    std::string caption;
    int pointSize = 0;
    std::string fontName;
    std::vector<DialogItemTemplate> items;
};

// Null when the bytes are no complete template.
std::optional<DialogTemplate> ReadDialogTemplate(const BYTE* data, size_t size);

} // namespace Platform::Windowing
