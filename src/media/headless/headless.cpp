// headless.cpp: the in-memory display.
#include "media/headless/headless.h"

namespace tamsor::headless {

void HeadlessDisplay::Start(int width, int height) {
  surface_.Reset(width, height);
  running_ = true;
  PrepareLists(true);
}

void HeadlessDisplay::PresentFrame() {
  if (running_) ++presents_;
}

void HeadlessDisplay::Resize(int width, int height) {
  if (running_) surface_.Reset(width, height);
}

}  // namespace tamsor::headless
