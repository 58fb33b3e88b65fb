/*
 * Finds a window by class and title among the top-level windows or the direct children of a
 * parent. Candidates copies handles, class names and titles from the window table and from the
 * session's records of other processes, and the comparison then runs on these copies without a
 * lock. The first match in list order wins, so this process's windows come before those of others.
 */
#include "Platform/Windows/Window.h"

#include "Platform/Files/Resources.h"

#include "Platform/Windows/DesktopShell.h"
#include "Platform/Windows/SessionWindows.h"
#include "Platform/Windows/WindowClassTable.h"
#include "Platform/Windows/WindowTable.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace Platform::Windowing;

namespace {

bool SameText(const std::string& a, const char* b)
{
    // The lengths are compared first, because std::equal reads as many characters of b as a has.
    // The characters pass as unsigned char since tolower is undefined for negative values.
    const size_t length = std::char_traits<char>::length(b);
    return a.size() == length && std::equal(a.begin(), a.end(), b, [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A class given by name, or by atom (then its registered name).
std::string ClassNameOf(LPCSTR lpClassName)
{
    // A value that fits in 16 bits is an atom and not a pointer, so this test must come before any
    // reading of the text.
    if (!IS_INTRESOURCE(lpClassName))
        return lpClassName;
    const auto info = FindWindowClass(lpClassName);
    return info ? info->name : std::string();
}

// Owns its strings, so it stays valid after the table's lock is released or the window is
// destroyed.
struct Candidate {
    HWND hwnd;
    std::string className;
    std::string title;
};

bool Matches(const Candidate& candidate, LPCSTR lpClassName, LPCSTR lpWindowName)
{
    // A null class or title accepts anything. Classes compare without case, titles exactly:
    // "BUTTON" finds class "Button", but the title "ok" does not match "OK".
    if (lpClassName && !SameText(candidate.className, ClassNameOf(lpClassName).c_str()))
        return false;
    return !lpWindowName || candidate.title == lpWindowName;
}

// The windows a search walks: the parent's children (this process's first), or
// the top-level windows of this process in z order followed by those of the other
// processes.
std::vector<Candidate> Candidates(HWND parent, bool& parentKnown)
{
    std::vector<Candidate> candidates;
    // Tells an unknown parent, which is an error, from a known one without children, which just
    // gives an empty list.
    parentKnown = true;
    if (parent && parent != DesktopWindowHandle() && !IsLocalWindowHandle(parent)) {
        // Another process's window: its children in every process, by their records.
        parentKnown = IsSessionWindow(parent);
        if (parentKnown)
            for (SessionWindow& window : SessionChildren(parent))
                candidates.push_back({window.hwnd, std::move(window.className), std::move(window.title)});
        return candidates;
    }
    {
        WindowTable& table = WindowTable::Instance();
        std::lock_guard lock(table.mutex);
        // Points into the table, so it must not be used after this block releases the lock.
        const std::vector<uintptr_t>* list = &table.topLevel;
        if (parent && parent != DesktopWindowHandle()) {
            const WindowObject* parentWindow = table.Find(parent);
            if (!parentWindow) {
                parentKnown = false;
                return candidates;
            }
            list = &parentWindow->children;
        }
        for (uintptr_t handle : *list) {
            const WindowObject& window = table.windows.at(handle);
            if (!window.destroying)
                candidates.push_back({ToHwnd(handle), window.className, window.text});
        }
    }
    // Then those of the other processes: top-level windows, or children other
    // processes made under this process's window.
    const bool topLevel = !parent || parent == DesktopWindowHandle();
    // Records of this process's own windows are skipped, as the table has supplied them above. The
    // strings can be moved because the list is a temporary of this loop.
    for (SessionWindow& window : topLevel ? OtherProcessesWindows() : SessionChildren(parent))
        if (!IsLocalWindowHandle(window.hwnd))
            candidates.push_back({window.hwnd, std::move(window.className), std::move(window.title)});
    return candidates;
}

} // namespace

HWND FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow)
{
    // Runs before the candidates are collected, so that a window made by this call can be found by
    // the same search.
    Platform::Windowing::MakeDesktopShellOnDemand(hWndParent, lpszClass);
    bool parentKnown = true;
    const std::vector<Candidate> candidates = Candidates(hWndParent, parentKnown);
    if (!parentKnown) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto from = candidates.begin();
    // The search resumes behind the given window: with A, B, C and A given, it starts at B.
    // Passing each result back in thus steps through the matches. A window not in the list ends
    // the search with null and sets no error here.
    if (hWndChildAfter) {
        from = std::find_if(candidates.begin(), candidates.end(),
                            [&](const Candidate& candidate) { return candidate.hwnd == hWndChildAfter; });
        if (from == candidates.end())
            return nullptr;
        ++from;
    }
    for (auto at = from; at != candidates.end(); ++at)
        if (Matches(*at, lpszClass, lpszWindow))
            return at->hwnd;
    return nullptr;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    // The null parent limits the search to top-level windows; children are not searched.
    return FindWindowExA(nullptr, nullptr, lpClassName, lpWindowName);
}
