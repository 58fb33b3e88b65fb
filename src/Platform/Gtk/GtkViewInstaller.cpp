// Linking this library installs the GTK view; GTK itself starts only when a dialog
// or message box first needs it with a display.
#include "GtkDialogView.h"

#include <memory>

namespace {

struct Installer {
    Installer()
    {
        Platform::SetDialogView(std::shared_ptr<Platform::IDialogView>(
            &Platform::GtkView::GtkDialogView::Instance(), [](Platform::IDialogView*) {}));
    }
};

const Installer g_installer;

} // namespace
