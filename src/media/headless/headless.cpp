// headless.cpp: the in-memory display.
#include "media/headless/headless.h"

namespace tamsor::headless {

void HeadlessDisplay::Start(int width, int height) {
  surface_.Reset(width, height);
  running_ = true;
  PrepareLists(true);
}

void HeadlessDisplay::Present() {
  if (running_) ++presents_;
}

}  // namespace tamsor::headless
