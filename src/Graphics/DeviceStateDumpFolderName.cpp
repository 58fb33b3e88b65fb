// Folder names for dumps built from scene names.
#include "Engine/Graphics/DeviceStateDump.h"

#include "Engine/Utils/System/FormatString.h"

std::string MakeSafePathComponent(std::string_view name)
{
    if (name.empty() || name == ".")
        return "_";
    std::string safe(name);
    for (size_t i = 0; i < safe.size(); ++i) {
        const char c = safe[i];
        if (c == '\\' || c == '/' || c == ':') {
            safe[i] = '_';
            continue;
        }
        if (c != '.')
            continue;
        // A run of two or more dots could step out of the folder.
        size_t end = i;
        while (end < safe.size() && safe[end] == '.')
            ++end;
        if (end - i >= 2)
            safe.replace(i, end - i, end - i, '_');
        i = end - 1;
    }
    return safe;
}

std::string FormatDumpFolderName(const char* objectName, UINT mesh, UINT pass)
{
    // The name is joined outside the formatter, which gives up on very long texts: an
    // empty result would put the dump at the root of the drive.
    return MakeSafePathComponent(objectName != nullptr ? objectName : "") +
           FormatString("_Mesh%02u_Pass%02u", mesh, pass);
}
