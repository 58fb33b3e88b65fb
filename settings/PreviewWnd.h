// The preview window: a child of the window Windows gives with "/p" that shows the
// program's picture stretched over its client area, and ends the program when it
// goes (with its parent, too).
#pragma once

#include "Platform/Atl.h"
#include "Platform/Windows/Picture.h"

using CPreviewWinTraits = ATL::CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0>;

class CPreviewWnd : public ATL::CWindowImpl<CPreviewWnd, ATL::CWindow, CPreviewWinTraits> {
public:
    // The picture among the program's resources.
    static constexpr WORD kPictureId = 150;
    static constexpr const char* kPictureType = "JPEGFILE";

    // The one preview window object of the process, made on first use.
    static CPreviewWnd& GetInstance();

    CPreviewWnd() = default;
    CPreviewWnd(const CPreviewWnd&) = delete;
    CPreviewWnd& operator=(const CPreviewWnd&) = delete;
    ~CPreviewWnd() override;

    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD dwMsgMapID = 0) override;

    // Decodes the picture resource of `module` into m_pPicture and reads its size;
    // any failure leaves m_pPicture null.
    void LoadPicture(HMODULE module);

    IPicture* m_pPicture = nullptr;
    LONG m_PictureWidth = 0;  // HIMETRIC
    LONG m_PictureHeight = 0; // HIMETRIC

private:
    void OnPaint();
    void ReleasePicture();
};
