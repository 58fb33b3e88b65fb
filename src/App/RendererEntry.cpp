#include "App/RendererEntry.h"

#include "App/GlimmWyldraApp.h"

#include <string>

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR commandLine, int /*showCommand*/)
{
    const std::string line = commandLine != nullptr ? commandLine : "";
    CGlimmWyldraApp app(line.c_str());
    int exitCode = 0;
    if (app.Create(instance) >= 0)
        exitCode = app.Run();
    // The device's reset for the settings program, hiding the window, the desktop
    // refresh of the embedded route, the releases (each logged) and the window's end.
    app.Cleanup3DEnvironment();
    return exitCode;
}
