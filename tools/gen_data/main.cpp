// main.cpp: tamsor-gen-data OUTDIR [--contact-sheets]: paints the four image lists into OUTDIR.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "art.h"
#include "review.h"

// Paints the whole art set before writing it, so an exception during painting ends in exit status
// 1 with WriteAll never called; bad arguments give 2.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "--contact-sheets") != 0)) {
    std::fprintf(stderr, "usage: tamsor-gen-data OUTDIR [--contact-sheets]\n");
    return 2;
  }
  try {
    tamsor::art::ArtSet art = tamsor::art::MakeAll();
    tamsor::art::WriteAll(argv[1], art);
    // A third argument can only be --contact-sheets here, since the check above rejected anything
    // else.
    if (argc == 3) tamsor::art::WriteReview(argv[1], art);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamsor-gen-data: %s\n", e.what());
    return 1;
  }
  return 0;
}
