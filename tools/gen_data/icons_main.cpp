// icons_main.cpp: tamsor-gen-icons OUTDIR NAME: the desktop icons under OUTDIR/hicolor and the
// installed page's under OUTDIR/web.
#include <cstdio>
#include <exception>
#include <string>

#include "icon.h"
#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tamsor-gen-icons OUTDIR NAME\n");
    return 2;
  }
  try {
    const auto lake = tamsor::art::PaintSunsetLake();
    tamsor::art::WriteIcons(argv[1], argv[2], lake);
    tamsor::art::WriteWebIcons(std::string(argv[1]) + "/web", lake);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tamsor-gen-icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
