#include "Platform/Windows/DialogView.h"

#include <mutex>

namespace Platform {

namespace {

struct ViewSlot {
    std::mutex mutex;
    std::shared_ptr<IDialogView> view;
};

ViewSlot& Slot()
{
    static ViewSlot* slot = new ViewSlot;
    return *slot;
}

} // namespace

void SetDialogView(std::shared_ptr<IDialogView> view)
{
    std::lock_guard lock(Slot().mutex);
    Slot().view = std::move(view);
}

IDialogView* ActiveDialogView()
{
    std::shared_ptr<IDialogView> view;
    {
        std::lock_guard lock(Slot().mutex);
        view = Slot().view;
    }
    // The slot keeps the view alive for the process; the pointer stays valid.
    return view && view->Shows() ? view.get() : nullptr;
}

} // namespace Platform
