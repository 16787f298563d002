// fifo_watch.h: a guard for tests that hand a named pipe to code that must not wait on it. If
// the code has not finished within a few seconds, the guard keeps opening the pipe's writing
// end, so a reader stuck opening it gets an empty file and the test fails instead of hanging.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tamsor::testing {

class FifoWatch {
 public:
  explicit FifoWatch(const std::string& fifo)
      : thread_([this, fifo] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (wake_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
          blocked_ = true;
          while (!done_) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; });
          }
        }) {}
  ~FifoWatch() { Stop(); }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  // Whether the code under test was still busy after the wait (it blocked on the pipe).
  bool Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return blocked_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false, blocked_ = false;
  std::thread thread_;
};

}  // namespace tamsor::testing
