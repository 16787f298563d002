// sdl_x11_window.h: what the desktop's window manager offers the game's window on X11.
#pragma once

struct SDL_Window;

namespace tamsor::sdl {

// Whether asking for full screen can work: on X11 only a window manager that supports
// _NET_WM_STATE_FULLSCREEN makes a window fill the screen (without one, SDL reports the
// screen's size for a window that stays as it was). True off X11, where SDL decides.
bool CanFillScreen(SDL_Window* window);

}  // namespace tamsor::sdl
