// sdl_x11_shm.cpp: XShmPutImage of the changed parts through the game's own X connection,
// without waiting for the server.
#include "media/sdl/sdl_x11_shm.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

#if defined(TAMSOR_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#define TAMSOR_X11_SHM 1
#endif

namespace tamsor::sdl {

#ifdef TAMSOR_X11_SHM

namespace {

// How long the game waits at most for the server to say it took the last parts. It answers
// within a millisecond; a server that does not in this time is stopped or gone, and the game
// goes on rather than hang (at worst a part shows a later frame's pixels a moment early).
constexpr int kMostWaitMs = 250;

// A display on this machine: shared memory is this machine's memory.
bool LocalDisplay(const char* name) {
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// Set by the handler below while the segment is attached: a server that cannot reach the
// memory answers the attach with an error, which is a "no" here, not a fault.
bool attachRefused = false;
int RefuseAttach(Display*, XErrorEvent*) {
  attachRefused = true;
  return 0;
}

}  // namespace

struct X11SharedImage::State {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XShmSegmentInfo segment{};
  XImage* image = nullptr;
  bool attached = false;
  int completion = 0;
  bool waiting = false;

  State() { segment.shmid = -1; }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (attached) {
      XShmDetach(display, &segment);
      // The server lets go of the memory before it is given back.
      XSync(display, False);
    }
    if (image != nullptr) {
      // The pixels are the segment's, not the image's.
      image->data = nullptr;
      XDestroyImage(image);
    }
    if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
    if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
    if (gc != nullptr) XFreeGC(display, gc);
    if (display != nullptr) XCloseDisplay(display);
  }
};

X11SharedImage::X11SharedImage(SDL_Window* window, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || width <= 0 || height <= 0 ||
      std::int64_t{width} * height > kMostPixels || !SDL_GetWindowWMInfo(window, &info) ||
      info.subsystem != SDL_SYSWM_X11) {
    return;
  }
  const char* name = DisplayString(info.info.x11.display);
  if (!LocalDisplay(name)) return;
  auto state = std::make_unique<State>();
  state->display = XOpenDisplay(name);
  if (state->display == nullptr) return;
  Display* display = state->display;
  state->window = info.info.x11.window;
  int major = 0;
  int minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(display, &major, &minor, &pixmaps)) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, state->window, &attributes) == 0) return;
  // The picture's 0x00RRGGBB words are this visual's pixels as they are.
  const Visual* v = attributes.visual;
  if (v == nullptr || (attributes.depth != 24 && attributes.depth != 32) ||
      v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF) {
    return;
  }
  state->image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                 &state->segment, width, height);
  XImage* image = state->image;
  const int native = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  if (image == nullptr || image->bits_per_pixel != 32 || image->byte_order != native ||
      image->bytes_per_line != width * 4) {
    return;
  }
  const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * height;
  state->segment.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (state->segment.shmid < 0) return;
  void* memory = shmat(state->segment.shmid, nullptr, 0);
  if (reinterpret_cast<std::intptr_t>(memory) == -1) return;  // shmat says no with (void*)-1
  state->segment.shmaddr = static_cast<char*>(memory);
  image->data = state->segment.shmaddr;
  state->segment.readOnly = False;
  XSync(display, False);
  attachRefused = false;
  const XErrorHandler before = XSetErrorHandler(RefuseAttach);
  const Status attached = XShmAttach(display, &state->segment);
  XSync(display, False);
  XSetErrorHandler(before);
  if (attached == 0 || attachRefused) return;
  state->attached = true;
  // Both sides hold it now; it goes when both have let go, even if the game ends abruptly.
  shmctl(state->segment.shmid, IPC_RMID, nullptr);
  state->segment.shmid = -1;
  state->gc = XCreateGC(display, state->window, 0, nullptr);
  if (state->gc == nullptr) return;
  state->completion = XShmGetEventBase(display) + ShmCompletion;
  state_ = std::move(state);
  width_ = width;
  height_ = height;
}

X11SharedImage::~X11SharedImage() {
  if (state_) WaitTaken();
}

std::uint32_t* X11SharedImage::Memory() const {
  return state_ ? reinterpret_cast<std::uint32_t*>(state_->image->data) : nullptr;
}

void X11SharedImage::WaitTaken() {
  if (!state_) return;
  State& s = *state_;
  while (s.waiting) {
    // XPending reads what has come without waiting; other events of this connection (none
    // are asked for) are let go.
    while (s.waiting && XPending(s.display) > 0) {
      XEvent event;
      XNextEvent(s.display, &event);
      if (event.type == s.completion) s.waiting = false;
    }
    if (!s.waiting) break;
    pollfd answer{ConnectionNumber(s.display), POLLIN, 0};
    const int ready = poll(&answer, 1, kMostWaitMs);
    if (ready == 0 || (ready < 0 && errno != EINTR)) s.waiting = false;
  }
}

void X11SharedImage::Put(const PixelRect* rects, std::size_t count, const std::uint32_t* picture,
                         int pitch) {
  if (!state_ || count == 0) return;
  WaitTaken();
  State& s = *state_;
  const PixelRect image{0, 0, width_, height_};
  const int stride = s.image->bytes_per_line / 4;
  auto* pixels = reinterpret_cast<std::uint32_t*>(s.image->data);
  std::size_t last = count;
  // A back surface kept in the memory itself has its pixels there already.
  const bool inPlace = picture == pixels && pitch == stride;
  for (std::size_t i = 0; i < count; ++i) {
    const PixelRect r = Intersect(rects[i], image);
    if (r.Empty()) continue;
    last = i;
    if (inPlace) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      std::memcpy(pixels + static_cast<std::size_t>(y) * stride + r.left,
                  picture + static_cast<std::size_t>(y) * pitch + r.left,
                  static_cast<std::size_t>(r.Width()) * sizeof(std::uint32_t));
    }
  }
  if (last == count) return;
  for (std::size_t i = 0; i <= last; ++i) {
    const PixelRect r = Intersect(rects[i], image);
    if (r.Empty()) continue;
    // Only the last part asks to be told when it is taken: the server takes them in order.
    XShmPutImage(s.display, s.window, s.gc, s.image, r.left, r.top, r.left, r.top,
                 static_cast<unsigned>(r.Width()), static_cast<unsigned>(r.Height()),
                 i == last ? True : False);
  }
  s.waiting = true;
  XFlush(s.display);
}

#else

struct X11SharedImage::State {};
X11SharedImage::X11SharedImage(SDL_Window*, int, int) {}
X11SharedImage::~X11SharedImage() = default;
void X11SharedImage::WaitTaken() {}
std::uint32_t* X11SharedImage::Memory() const { return nullptr; }
void X11SharedImage::Put(const PixelRect*, std::size_t, const std::uint32_t*, int) {}

#endif

}  // namespace tamsor::sdl
