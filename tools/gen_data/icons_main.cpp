// icons_main.cpp: tamsor-gen-icons OUTDIR NAME: the desktop icons under OUTDIR/hicolor.
#include <cstdio>
#include <exception>

#include "icon.h"
#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tamsor-gen-icons OUTDIR NAME\n");
    return 2;
  }
  try {
    tamsor::art::WriteIcons(argv[1], argv[2], tamsor::art::PaintSunsetLake());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamsor-gen-icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
