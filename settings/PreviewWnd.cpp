/*
 * Paints a picture resource stretched over the window and posts the quit message when the window
 * is destroyed, which ends the message loop running it. LoadPicture fills the picture pointer and
 * its size, OnPaint draws from them, and ReleasePicture drops the picture before a reload and in
 * the destructor.
 */
#include "settings/PreviewWnd.h"

#include "Platform/Files/Resources.h"
#include "Platform/Win32/GlobalMemory.h"
#include "Platform/Win32/HGlobalStream.h"
#include "Platform/Windows/Painting.h"

#include <cstring>

CPreviewWnd& CPreviewWnd::GetInstance()
{
    // Lives until the process exits, as the window's binding may outlast any scope.
    static CPreviewWnd instance;
    return instance;
}

CPreviewWnd::~CPreviewWnd()
{
    ReleasePicture();
}

void CPreviewWnd::ReleasePicture()
{
    if (m_pPicture != nullptr)
        m_pPicture->Release();
    m_pPicture = nullptr;
}

BOOL CPreviewWnd::ProcessWindowMessage(HWND, UINT uMsg, WPARAM, LPARAM, LRESULT& lResult, DWORD)
{
    switch (uMsg) {
    case WM_PAINT:
        OnPaint();
        lResult = 0;
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        lResult = 0;
        return TRUE;
    default:
        // FALSE passes the message on to the window's default handling.
        return FALSE;
    }
}

void CPreviewWnd::OnPaint()
{
    PAINTSTRUCT paint{};
    // Called even without a picture, because it validates the window; otherwise WM_PAINT would
    // keep coming.
    const HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client{};
    GetClientRect(&client);
    // HIMETRIC runs bottom-up: the whole picture upright starts at its top edge.
    if (m_pPicture != nullptr)
        m_pPicture->Render(dc, 0, 0, client.right - client.left, client.bottom - client.top, 0,
                           m_PictureHeight, m_PictureWidth, -m_PictureHeight, nullptr);
    EndPaint(m_hWnd, &paint);
}

void CPreviewWnd::LoadPicture(HMODULE module)
{
    // A preview started again in the same process must not keep the last picture.
    ReleasePicture();
    const HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(kPictureId), kPictureType);
    if (resource == nullptr)
        return;
    const HGLOBAL loaded = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void* bytes = LockResource(loaded);
    // The stream needs a movable memory block of its own, so the resource bytes are copied into
    // one.
    const HGLOBAL block = bytes != nullptr ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (block == nullptr) {
        FreeResource(loaded);
        return;
    }
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    FreeResource(loaded);
    IStream* stream = nullptr;
    // TRUE makes the stream own the block, so releasing the stream frees it. Only when no stream
    // was made must the block be freed here.
    if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK) {
        GlobalFree(block);
        return;
    }
    const HRESULT loadedPicture = OleLoadPicture(stream, static_cast<LONG>(size), FALSE, IID_IPicture,
                                                 reinterpret_cast<void**>(&m_pPicture));
    stream->Release();
    if (loadedPicture != S_OK || m_pPicture == nullptr) {
        m_pPicture = nullptr;
        return;
    }
    m_pPicture->get_Width(&m_PictureWidth);
    m_pPicture->get_Height(&m_PictureHeight);
}
