/*
 * Answers questions about a dialog's GTK window through the shared GtkDialogView instance, and
 * runs that view's idle step while a test waits for a condition.
 */
#include "GtkViewTesting.h"

#include "GtkDialogView.h"

#include <chrono>

namespace Platform::GtkView {

std::optional<RECT> ScreenRectOfControl(HWND control)
{
    return GtkDialogView::Instance().ScreenRectOf(control);
}

std::string TitleOf(HWND dialog)
{
    GtkWindow* window = GtkDialogView::Instance().WindowOf(dialog);
    const char* title = window ? gtk_window_get_title(window) : nullptr;
    return title ? title : "";
}

bool HasIcon(HWND dialog)
{
    GtkWindow* window = GtkDialogView::Instance().WindowOf(dialog);
    return window && gtk_window_get_icon(window) != nullptr;
}

bool PumpUntil(bool (*done)(void* context), void* context, DWORD milliseconds)
{
    constexpr DWORD kStep = 10;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition comes before the deadline, so it is tested once even with 0 milliseconds and
    // again after the last idle step.
    while (!done(context)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        GtkDialogView::Instance().Idle(kStep);
    }
    return true;
}

} // namespace Platform::GtkView
