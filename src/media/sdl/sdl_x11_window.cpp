// sdl_x11_window.cpp: asking the X root window what the window manager supports.
#include "media/sdl/sdl_x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef TAMSOR_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tamsor::sdl {

#ifdef TAMSOR_HAVE_X11

namespace {

// The root's property `name` as a list of 32-bit items of `type`; calls `each` on each item
// and stops when it returns true. False when the property is not there.
template <typename Each>
bool RootItems(Display* display, const char* name, Atom type, Each each) {
  const Atom property = XInternAtom(display, name, True);
  if (property == None) return false;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 4096, False, type,
                         &actualType, &format, &count, &after, &data) != Success) {
    return false;
  }
  bool found = false;
  if (data != nullptr && actualType == type && format == 32) {
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = each(items[i]);
  }
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

bool CanFillScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return true;
  }
  Display* display = info.info.x11.display;
  // A window manager is running when the root names its check window ...
  const bool managed =
      RootItems(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, [](unsigned long) { return true; });
  if (!managed) return false;
  // ... and it makes windows fill the screen when it lists the full-screen state.
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  return fullScreen != None &&
         RootItems(display, "_NET_SUPPORTED", XA_ATOM,
                   [fullScreen](unsigned long atom) { return atom == fullScreen; });
}

#else

bool CanFillScreen(SDL_Window*) { return true; }

#endif

}  // namespace tamsor::sdl
