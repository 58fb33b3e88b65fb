/*
 * Creates the preview window as a child sized from the parent's client area, loads its picture,
 * then runs a message loop until the quit message that CPreviewWnd posts on its destruction.
 */
#include "settings/PreviewMode.h"

#include "settings/PreviewWnd.h"
#include "settings/WindowModeSetUp.h"

#include "Platform/Win32/Com.h"

#include <memory>

void RunPreview(int windowNumber)
{
    WTL::CAppModule& module = GetAppModule();
    auto loop = std::make_unique<WTL::CMessageLoop>();
    module.AddMessageLoop(loop.get());

    // A number that names no window leaves the rectangle empty; the creation then fails.
    const HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(windowNumber));
    constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE;
    RECT area{};
    if (!GetClientRect(parent, &area))
        area = RECT{};
    AdjustWindowRect(&area, kStyle, FALSE);

    CPreviewWnd& preview = CPreviewWnd::GetInstance();
    if (preview.Create(parent, area, "", kStyle, 0, 0) == nullptr) {
        module.RemoveMessageLoop();
        return;
    }
    preview.LoadPicture(module.GetModuleInstance());
    preview.ShowWindow(SW_SHOW);
    loop->Run();

    // The module holds only a plain pointer to the loop, so it is unregistered before the loop is
    // freed.
    module.RemoveMessageLoop();
    loop.reset();
    module.Term();
    CoUninitialize();
}
