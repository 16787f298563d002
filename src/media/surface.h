// surface.h: the back surface the game draws into, plain 32-bit 0x00RRGGBB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace tamsor::media {

struct DrawCall;  // image.h
class HeldDraws;  // held_draws.h

// A number not given out before in this run, never 0 (an item's stamp, a surface's picture).
std::uint64_t NewStamp();

// Memory a platform lends a surface for its pixels: a window's shared memory, which the display
// server takes the picture from without a copy. It holds `size` pixels; one surface at a time
// has it, and whoever lends it takes it back (the surface's pixels moved out) before it goes.
struct PixelLoan {
  std::uint32_t* memory = nullptr;
  std::size_t size = 0;
  bool taken = false;
};

// A surface's pixels come from the heap, or from the loan it was given while that is free and
// large enough. A copy of such pixels is the heap's; moving or swapping them moves the loan too.
template <class T>
class PixelAllocator {
 public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  PixelAllocator() = default;
  explicit PixelAllocator(PixelLoan* loan) : loan_(loan) {}
  template <class U>
  PixelAllocator(const PixelAllocator<U>& other) : loan_(other.Loan()) {}
  PixelAllocator select_on_container_copy_construction() const { return PixelAllocator(); }

  T* allocate(std::size_t n) {
    if (loan_ != nullptr && !loan_->taken && n * sizeof(T) <= loan_->size * sizeof(std::uint32_t)) {
      loan_->taken = true;
      return reinterpret_cast<T*>(loan_->memory);
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (loan_ != nullptr && static_cast<void*>(p) == static_cast<void*>(loan_->memory)) {
      loan_->taken = false;
      return;
    }
    std::allocator<T>().deallocate(p, n);
  }
  PixelLoan* Loan() const { return loan_; }
  template <class U>
  bool operator==(const PixelAllocator<U>& other) const {
    return loan_ == other.Loan();
  }

 private:
  PixelLoan* loan_ = nullptr;
};
using PixelVector = std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>;

// A rectangle with right and bottom exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Rect&) const = default;
};

// Pixels are 0x00RRGGBB; the top byte is always zero on the back surface.
struct Surface {
  int width = 0;
  int height = 0;
  // On the desktop the back surface's pixels may be the window's shared memory (PixelLoan):
  // whoever writes them directly between frames asks the display first (BeforeWrites).
  PixelVector pixels;
  // When set, every drawing operation on this surface also appends the call it was given, so
  // a real frame's draws can be replayed elsewhere (the benchmarks' other libraries).
  std::vector<DrawCall>* drawLog = nullptr;
  // While set, the drawing operations on this surface only hand their calls to it, which does
  // them when the frame ends (held_draws.h).
  HeldDraws* held = nullptr;
  // Which picture the pixels hold, for whoever keeps a copy of them (a shown picture): a new
  // number when held draws were done; 0, unknown, after any other drawing or Reset. Whoever
  // writes the pixels directly calls WrittenDirectly.
  std::uint64_t picture = 0;
  // When the last held draws were done only in parts of the surface: the picture number
  // before them (0 otherwise), and the rectangles of what they changed, which do not overlap:
  // every pixel outside them is as it was in that picture.
  std::uint64_t partsOf = 0;
  std::vector<Rect> parts;

  // Remakes the surface at the given size (each side at least 1), all black.
  void Reset(int w, int h);
  void WrittenDirectly() { picture = 0; }
  std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
  std::uint32_t At(int x, int y) const { return Row(y)[x]; }
};

}  // namespace tamsor::media
