#include "App/RendererEntry.h"

#include "App/GlimmWyldraApp.h"
#include "Engine/D3DApplication/TestingModeResult.h"
#include "Engine/Utils/System/FormatString.h"

#include <string>

int WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR commandLine, int /*showCommand*/)
{
    const std::string line = commandLine != nullptr ? commandLine : "";
    CGlimmWyldraApp app(line.c_str());
    int exitCode = 0;
    if (const HRESULT created = app.Create(instance); created >= 0)
        exitCode = app.Run();
    else
        exitCode = StartUpFailureExitCode(
            app.m_bTestingMode, FormatString("the program did not start (error 0x%08X)", created).c_str());
    // The device's reset for the settings program, hiding the window, the desktop
    // refresh of the embedded route, the releases (each logged) and the window's end.
    app.Cleanup3DEnvironment();
    return exitCode;
}
