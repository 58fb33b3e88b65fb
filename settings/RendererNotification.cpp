/*
 * Finds the renderer's window and posts it a registered reload message. FindRendererWindow hands
 * one RendererWindowSearch, through the callback parameter, to a walk over the top-level windows,
 * which in turn walks the children of each window that isn't the renderer itself. Both callbacks
 * fill that shared record and return FALSE once it holds what they look for, which ends their own
 * walk.
 */
#include "settings/RendererNotification.h"

#include "Platform/Windows/Messages.h"
#include "Platform/Windows/WindowText.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kReloadMessageName = "TarnwickReloadRegInfoMessage";
constexpr const char* kRendererClass = "Direct3D Window";
constexpr const char* kProgramManagerClass = "Progman";
constexpr const char* kShellViewClass = "SHELLDLL_DefView";
constexpr const char* kListViewClass = "SysListView32";
constexpr int kClassNameCapacity = 1024;

using ClassName = std::array<char, kClassNameCapacity>;

ClassName ClassNameOf(HWND window)
{
    // The buffer starts zeroed, so a failed call leaves an empty name, which equals none of the
    // class names here.
    ClassName name{};
    GetClassNameA(window, name.data(), kClassNameCapacity);
    return name;
}

bool IsClass(const ClassName& name, const char* className)
{
    return std::strcmp(name.data(), className) == 0;
}

RendererWindowSearch& SearchOf(LPARAM lParam)
{
    return *reinterpret_cast<RendererWindowSearch*>(lParam);
}

} // namespace

BOOL FindRendererWindowChildProc(HWND window, LPARAM lParam)
{
    RendererWindowSearch& search = SearchOf(lParam);
    const ClassName name = ClassNameOf(window);
    if (IsClass(name, kListViewClass)) {
        // Only the list view inside the shell's view holds the desktop icons.
        const HWND parent = GetParent(window);
        if (parent && IsClass(ClassNameOf(parent), kShellViewClass)) {
            search.shellView = parent;
            search.desktopListView = window;
            // FALSE ends only the walk over this parent's children; FindRendererWindowTopProc
            // looks at the record again to decide about the outer walk.
            return search.rendererWindow ? FALSE : TRUE;
        }
        return TRUE;
    }
    if (IsClass(name, kRendererClass)) {
        search.rendererWindow = window;
        return search.desktopListView ? FALSE : TRUE;
    }
    return TRUE;
}

BOOL FindRendererWindowTopProc(HWND window, LPARAM lParam)
{
    RendererWindowSearch& search = SearchOf(lParam);
    if (IsClass(ClassNameOf(window), kRendererClass)) {
        search.rendererWindow = window;
        // A renderer met before the desktop windows doesn't end the walk, so a later window of the
        // same class replaces it. Its own children aren't searched.
        return search.desktopListView && search.shellView ? FALSE : TRUE;
    }
    // EnumChildWindows also visits grandchildren, so the list view is reached through the shell
    // view that holds it.
    EnumChildWindows(window, FindRendererWindowChildProc, lParam);
    return search.shellView && search.desktopListView && search.rendererWindow ? FALSE : TRUE;
}

void FindRendererWindow(HWND* programManager, HWND* shellView, HWND* desktopListView, HWND* rendererWindow)
{
    RendererWindowSearch search;
    search.programManager = FindWindowA(kProgramManagerClass, nullptr);
    // EnumWindows returns only after the last callback, so the record can live on this stack
    // frame.
    EnumWindows(FindRendererWindowTopProc, reinterpret_cast<LPARAM>(&search));
    *programManager = search.programManager;
    *shellView = search.shellView;
    *desktopListView = search.desktopListView;
    *rendererWindow = search.rendererWindow;
}

void NotifyRendererReload()
{
    HWND programManager = nullptr;
    HWND shellView = nullptr;
    HWND desktopListView = nullptr;
    HWND rendererWindow = nullptr;
    FindRendererWindow(&programManager, &shellView, &desktopListView, &rendererWindow);
    // Windows gives the same number to every program that registers this text, so the receiver
    // must register exactly the same name.
    const UINT reloadMessage = RegisterWindowMessageA(kReloadMessageName);
    // A renderer that isn't running simply misses the notice: the post is not checked.
    PostMessageA(rendererWindow ? rendererWindow : HWND_BROADCAST, reloadMessage, 0, 0);
}
