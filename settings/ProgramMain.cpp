// The screensaver entry program's entry: the command line as Windows gives it, then
// WinMain.
#include "settings/ScreensaverEntry.h"

#include "Engine/Utils/Localization/LocalizationStartup.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Modules.h"

// For the sanitizer builds. GLib, fontconfig and GTK keep their type system, caches
// and settings for the process's life, and the loader keeps the dependency lists of the
// image loaders GdkPixbuf opens: none of that is a leak of this program. The GTK dialog
// view's libraries bring dynamic TLS that Debian's LeakSanitizer misreads (it crashes at
// exit), so it scans no TLS, as in the tests.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n";
}

extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

// In the program, not the library: a library's unreferenced static object would be
// dropped by the linker.
static const CLocalizationStartup s_Localization(CLocalization::kSettingsResourceId);

int main()
{
    return WinMain(GetModuleHandleA(nullptr), nullptr, Platform::CommandLineTail(GetCommandLineA()),
                   SW_SHOWNORMAL);
}
