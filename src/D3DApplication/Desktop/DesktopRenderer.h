// The output that puts one finished wallpaper frame on the desktop.
#pragma once

#include "Platform/Types.h"

class DesktopRenderer {
public:
    virtual ~DesktopRenderer() = default;

    // bits: width x height X8R8G8B8 pixels, rows top to bottom, width x 4 bytes a row.
    virtual HRESULT Present(const void* bits) = 0;
    virtual HRESULT SetKeyColor(DWORD) { return S_OK; }
    virtual bool IsInitialized() { return m_bInitialized; }
    // Frames arrive converted by the overlay shader: Y in red, V in green, U in blue.
    virtual void SetShaderFrames(bool on) { m_bShaderFrames = on; }

    bool m_bInitialized = false;
    bool m_bShaderFrames = false;
};
