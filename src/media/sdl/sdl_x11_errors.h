// sdl_x11_errors.h: X protocol errors that need not end the game. Xlib's own handler ends the
// program at any error, and SDL's (which restores the screen mode) hands every error on to
// it; but some are nobody's fault, such as an answer to a drag source that has gone away
// while the game was busy (BadWindow from X_SendEvent).
#pragma once

namespace tamsor::sdl {

// Installs, once SDL's video is up, an X error handler that writes such an error to stderr
// and lets the game go on; BadAlloc and BadImplementation (the server itself failing) still
// go to the handler that was there before. Does nothing without X11.
void SurviveX11Errors();

// How many X errors were survived so far (for the tests).
unsigned long SurvivedX11Errors();

}  // namespace tamsor::sdl
