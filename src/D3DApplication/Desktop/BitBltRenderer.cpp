/*
 * Draws a frame behind the desktop icons with plain GDI calls. Initialize finds the icon list view
 * and builds three memory contexts: one for a capture of the view, one for composing and one for
 * the frame's pixels. Present then fills the frame bitmap, captures the view, lays the icons over
 * the frame and copies the result to the window. Present uses the handles unchecked, so Initialize
 * must have succeeded first and no release may come between.
 */
#include "BitBltRenderer.h"

#include "Platform/Windows/Window.h"

namespace {

// The desktop's background while the wallpaper runs: what of the icon capture is
// left out.
constexpr UINT kKeyColor = 0x100010;
// At 32 bits a pixel a row is a whole number of DWORDs, as a DIB requires, so rows need no
// padding.
constexpr WORD kFrameBits = 32;

// A memory context compatible with the window's, holding a new bitmap of the size.
bool MakeMemoryBitmap(HDC windowDC, int width, int height, HDC& dc, HBITMAP& bitmap)
{
    // On failure the handles made so far stay in dc and bitmap, and the caller frees them with
    // FreeMemoryBitmap.
    dc = CreateCompatibleDC(windowDC);
    // The bitmap is matched to the window's context because a new memory context holds a
    // monochrome one, and a bitmap made from that would be monochrome too.
    bitmap = dc != nullptr ? CreateCompatibleBitmap(windowDC, width, height) : nullptr;
    return bitmap != nullptr && SelectObject(dc, bitmap) != nullptr;
}

// Takes half-made pairs, since null handles are skipped, and clears both so that a second call
// does nothing.
void FreeMemoryBitmap(HDC& dc, HBITMAP& bitmap)
{
    // The context goes first, so the bitmap is no longer selected anywhere.
    if (dc != nullptr)
        DeleteDC(dc);
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
}

} // namespace

BITMAPINFO BitBltRenderer::FrameInfo() const
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_nWidth;
    info.bmiHeader.biHeight = -m_nHeight; // the frame's rows run top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = kFrameBits;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A client rectangle starts at 0,0, so right and bottom serve as its width and height. The view
// must be at least as large as the frame: a 1920 x 1080 frame fails on a 1920 x 1040 view.
HRESULT BitBltRenderer::MakeCapture(HDC windowDC, const RECT& client)
{
    if (!MakeMemoryBitmap(windowDC, client.right, client.bottom, m_hCaptureDC, m_hCaptureBitmap) ||
        !MakeMemoryBitmap(windowDC, client.right, client.bottom, m_hComposeDC, m_hComposeBitmap) ||
        client.right < m_nWidth || client.bottom < m_nHeight)
        return E_FAIL;
    return S_OK;
}

HRESULT BitBltRenderer::MakeFrame(HDC windowDC)
{
    const BITMAPINFO info = FrameInfo();
    void* bits = nullptr;
    m_hFrameDC = CreateCompatibleDC(windowDC);
    // The pointer to the section's pixels is dropped, because Present fills the bitmap through
    // SetDIBits.
    m_hFrameBitmap = m_hFrameDC != nullptr
                         ? CreateDIBSection(m_hFrameDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                         : nullptr;
    if (m_hFrameBitmap == nullptr || SelectObject(m_hFrameDC, m_hFrameBitmap) == nullptr)
        return E_FAIL;
    return S_OK;
}

HRESULT BitBltRenderer::Initialize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    // The icon list is reached by class name through its parents, ProgMan, then SHELLDLL_DefView,
    // then SysListView32. A missing link leaves m_hListView null and ends in E_FAIL.
    HWND programManager = FindWindowA("ProgMan", nullptr);
    HWND view = programManager != nullptr
                    ? FindWindowExA(programManager, nullptr, "SHELLDLL_DefView", nullptr)
                    : nullptr;
    m_hListView = view != nullptr ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
    if (m_hListView == nullptr)
        return E_FAIL;
    HDC windowDC = GetDC(m_hListView);
    RECT client{};
    HRESULT hr =
        windowDC != nullptr && GetClientRect(m_hListView, &client) ? MakeCapture(windowDC, client) : E_FAIL;
    if (SUCCEEDED(hr))
        hr = MakeFrame(windowDC);
    if (windowDC != nullptr)
        ReleaseDC(m_hListView, windowDC);
    // MakeCapture and MakeFrame clean up nothing themselves; this one call frees whatever they had
    // made.
    if (FAILED(hr))
        Release();
    return hr;
}

HRESULT BitBltRenderer::Present(const void* bits)
{
    const BITMAPINFO info = FrameInfo();
    SetDIBits(m_hFrameDC, m_hFrameBitmap, 0, static_cast<UINT>(m_nHeight), bits, &info, DIB_RGB_COLORS);
    // The view draws its icons over the key-coloured background into the capture.
    PrintWindow(m_hListView, m_hCaptureDC, 0);
    RECT client{};
    GetClientRect(m_hListView, &client);
    // The frame goes down first because SRCCOPY overwrites what the last call left in the compose
    // bitmap.
    BitBlt(m_hComposeDC, client.left, client.top, client.right - client.left, client.bottom - client.top,
           m_hFrameDC, 0, 0, SRCCOPY);
    // Captured pixels of exactly kKeyColor are skipped, so the frame shows between the icons. The
    // key reads the same as a COLORREF and as RGB, since red and blue are both 0x10.
    TransparentBlt(m_hComposeDC, 0, 0, client.right, client.bottom, m_hCaptureDC, 0, 0, client.right,
                   client.bottom, kKeyColor);
    // The window gets the finished picture in one copy, so the frame without its icons is never on
    // screen.
    HDC windowDC = GetDC(m_hListView);
    BitBlt(windowDC, 0, 0, client.right, client.bottom, m_hComposeDC, 0, 0, SRCCOPY);
    ReleaseDC(m_hListView, windowDC);
    return S_OK;
}

void BitBltRenderer::ReleaseCapture()
{
    FreeMemoryBitmap(m_hCaptureDC, m_hCaptureBitmap);
    FreeMemoryBitmap(m_hComposeDC, m_hComposeBitmap);
}

void BitBltRenderer::ReleaseFrame()
{
    FreeMemoryBitmap(m_hFrameDC, m_hFrameBitmap);
}

void BitBltRenderer::Release()
{
    ReleaseCapture();
    ReleaseFrame();
}
