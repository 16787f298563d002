// sdl_x11_errors.cpp: an X error handler that logs what need not end the game and goes on.
#include "media/sdl/sdl_x11_errors.h"

#ifdef TAMSOR_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <string>
#endif

namespace tamsor::sdl {

#ifdef TAMSOR_HAVE_X11

namespace {

// Xlib calls its error handler without a word of context, so what it needs lives here: the
// handler there was before (SDL's, or Xlib's own) and the count.
XErrorHandler previousHandler = nullptr;
unsigned long survived = 0;

// The first errors are written out whole, later ones now and then, so that an error that
// repeats cannot fill the log.
constexpr unsigned long kWrittenWhole = 20;
constexpr unsigned long kWrittenEvery = 1000;

int SurviveError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadAlloc || error->error_code == BadImplementation) {
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
  }
  ++survived;
  if (survived <= kWrittenWhole || survived % kWrittenEvery == 0) {
    char what[256] = "";
    XGetErrorText(display, error->error_code, what, sizeof what);
    char request[128] = "";
    const std::string code = std::to_string(error->request_code);
    XGetErrorDatabaseText(display, "XRequest", code.c_str(), code.c_str(), request, sizeof request);
    std::fprintf(stderr,
                 "X error (the game goes on, %lu so far): %s in request %s, resource 0x%lx\n",
                 survived, what, request, error->resourceid);
  }
  return 0;
}

}  // namespace

void SurviveX11Errors() {
  // Installed after SDL's own: SDL puts back whatever handler it found when it borrows the
  // handler for a moment, so ours stays in place.
  const XErrorHandler before = XSetErrorHandler(SurviveError);
  if (before != SurviveError) previousHandler = before;
}

unsigned long SurvivedX11Errors() { return survived; }

#else

void SurviveX11Errors() {}
unsigned long SurvivedX11Errors() { return 0; }

#endif

}  // namespace tamsor::sdl
