// The renderer program's entry: the command line as Windows gives it, then WinMain.
#include "App/RendererEntry.h"

#include "Platform/D3D9/D3D9RenderBackend.h"
#include "Platform/Kernel/CommandLine.h"
#include "Platform/Kernel/Modules.h"
#include "Platform/Windows/DesktopShell.h"


// For the sanitizer builds. llvmpipe frees a texture the program has deleted only once
// its rasterizer threads have finished the last frame that drew it; when the program
// ends right after such a frame (testing mode's last shot), that release is still
// pending and LeakSanitizer reports the texture's storage and record inside the driver.
// The GTK dialog view's libraries bring dynamic TLS that Debian's LeakSanitizer misreads
// (it crashes at exit), so it scans no TLS, as in the tests; what GLib and glibc's loader
// keep only there is then no leak.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n"
           "leak:libglib-2.0.so\n"
           "leak:add_to_global_resize\n";
}

extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

int main()
{
    Platform::PrepareRenderBackend();
    // The wallpaper looks for the shell's desktop windows; on a display without them
    // this process makes its own, so the picture has somewhere to show.
    Platform::EnableDesktopShell();
    return WinMain(GetModuleHandleA(nullptr), nullptr, Platform::CommandLineTail(GetCommandLineA()),
                   SW_SHOWNORMAL);
}
