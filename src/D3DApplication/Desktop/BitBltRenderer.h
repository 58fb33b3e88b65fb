// The GDI desktop renderer: the frame composed under a capture of the desktop
// icons and drawn into the icon view. No live path makes it.
#pragma once

#include "DesktopRenderer.h"

#include "Platform/Win32/Gdi.h"

class BitBltRenderer : public DesktopRenderer {
public:
    HRESULT Present(const void* bits) override;

    HRESULT Initialize(int width, int height);
    void ReleaseCapture();
    void ReleaseFrame();
    void Release();

    int m_nWidth = 0;
    int m_nHeight = 0;
    HWND m_hListView = nullptr;
    HDC m_hCaptureDC = nullptr;
    HBITMAP m_hCaptureBitmap = nullptr;
    HDC m_hComposeDC = nullptr;
    HBITMAP m_hComposeBitmap = nullptr;
    HDC m_hFrameDC = nullptr;
    HBITMAP m_hFrameBitmap = nullptr;

private:
    HRESULT MakeCapture(HDC windowDC, const RECT& client);
    HRESULT MakeFrame(HDC windowDC);
    BITMAPINFO FrameInfo() const;
};
