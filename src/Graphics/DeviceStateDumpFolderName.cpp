// Folder names for dumps built from scene names.
#include "Engine/Graphics/DeviceStateDump.h"

#include "Engine/Utils/System/FormatString.h"

std::string FormatDumpFolderName(const char* objectName, UINT mesh, UINT pass)
{
    // The name is joined outside the formatter, which gives up on very long texts: an
    // empty result would put the dump at the root of the drive.
    return MakeSafePathComponent(objectName != nullptr ? objectName : "") +
           FormatString("_Mesh%02u_Pass%02u", mesh, pass);
}
