/*
 * Creates, shows and fills the full-screen window that carries the desktop's picture.
 * CreateDesktopWindow sets the window manager properties while the window is still unmapped,
 * ShowDesktopWindow maps it at the bottom or unmaps it, and PutPicture copies pixels into it or
 * into another window of the default depth. No state is kept here: the display and the window id
 * come from the caller with each call.
 */
#include "Platform/Windows/X11DesktopWindow.h"

// Xlib's macros (None, Bool, ...) come last, after every name of ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>

namespace Platform::Windowing::X11 {

namespace {

// _NET_WM_DESKTOP's value for a window on every workspace.
constexpr unsigned long kAllWorkspaces = 0xFFFFFFFFul;

constexpr std::array kDesktopStates = {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                                       "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

Atom Intern(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

// Replaces the whole property. To Xlib, format 32 means an array of C longs, 8 bytes each on
// 64-bit Linux, which is why an array of Atom can be passed as it is.
void SetAtoms(Display* display, Window window, const char* property, const Atom* atoms, int count)
{
    XChangeProperty(display, window, Intern(display, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms), count);
}

void SetWindowManagerHints(Display* display, Window window)
{
    const Atom type = Intern(display, "_NET_WM_WINDOW_TYPE_DESKTOP");
    SetAtoms(display, window, "_NET_WM_WINDOW_TYPE", &type, 1);
    std::array<Atom, kDesktopStates.size()> states{};
    for (size_t i = 0; i < kDesktopStates.size(); ++i)
        states[i] = Intern(display, kDesktopStates[i]);
    SetAtoms(display, window, "_NET_WM_STATE", states.data(), static_cast<int>(states.size()));
    // Has to be a long, since Xlib reads a whole long for each format-32 item; a 32-bit variable
    // would be read past its end where long has 64 bits.
    const long workspace = static_cast<long>(kAllWorkspaces);
    XChangeProperty(display, window, Intern(display, "_NET_WM_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&workspace), 1);
    XStoreName(display, window, "Desktop");
    XSizeHints hints{};
    hints.flags = PPosition | PSize;
    XSetWMNormalHints(display, window, &hints);
}

} // namespace

unsigned long CreateDesktopWindow(Display* display)
{
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                              static_cast<unsigned>(DisplayWidth(display, screen)),
                                              static_cast<unsigned>(DisplayHeight(display, screen)), 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    // Window managers read the type and the states when a window is mapped, so they are set before
    // that.
    SetWindowManagerHints(display, window);
    return window;
}

void ShowDesktopWindow(Display* display, unsigned long window, bool shown)
{
    if (shown) {
        XMapWindow(display, window);
        XLowerWindow(display, window);
    } else {
        XUnmapWindow(display, window);
    }
    XSync(display, False);
}

void PutPicture(Display* display, unsigned long window, const WindowSurface& picture)
{
    if (picture.width == 0 || picture.height == 0)
        return;
    const int screen = DefaultScreen(display);
    constexpr int kBitsPerPixel = 32;
    // The image header lives on the stack and borrows the pixels, so XDestroyImage, which would
    // free them, is not called.
    XImage image{};
    image.width = static_cast<int>(picture.width);
    image.height = static_cast<int>(picture.height);
    image.format = ZPixmap;
    // XPutImage only reads the pixels.
    image.data = reinterpret_cast<char*>(const_cast<uint32_t*>(picture.pixels.data()));
    image.byte_order = LSBFirst;
    image.bitmap_unit = kBitsPerPixel;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = kBitsPerPixel;
    // XPutImage demands the window's own depth; windows made by XCreateSimpleWindow inherit it
    // from their parent.
    image.depth = DefaultDepth(display, screen);
    // Rows have no padding: a picture 100 pixels wide has 400 bytes per line.
    image.bytes_per_line = image.width * static_cast<int>(sizeof(uint32_t));
    image.bits_per_pixel = kBitsPerPixel;
    if (!XInitImage(&image))
        return;
    XPutImage(display, window, DefaultGC(display, screen), &image, 0, 0, 0, 0, picture.width, picture.height);
    XSync(display, False);
}

} // namespace Platform::Windowing::X11
