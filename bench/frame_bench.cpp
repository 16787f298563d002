// frame_bench.cpp: whole frames through the real core on the headless platform (intro, menu,
// the heaviest game frame), and the heaviest frame's draws done by pixman and by SDL.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench_registry.h"
#include "bench_world.h"
#include "media/shown_picture.h"
#include "peers.h"

namespace tamsor::bench {

namespace {

struct FrameJobs {
  FrameJobs() {
    intro.SetUpIntro();
    menu.SetUpMenu();
    heaviest.SetUpHeaviest();
    draws = heaviest.HeaviestDraws();
    CheckDrawList();
    sdlTarget.Reset(800, 600);
    pixmanTarget.Reset(800, 600);
    sdlDest = WrapSurface(sdlTarget);
    pixmanDest = WrapPixman(pixmanTarget);
  }
  ~FrameJobs() {
    SDL_FreeSurface(sdlDest);
    pixman_image_unref(pixmanDest);
  }

  // The peers must do the frame's own work: the list, drawn with our operations, has to give
  // exactly the frame the core draws.
  void CheckDrawList() {
    heaviest.Frame();
    media::Surface fromList;
    fromList.Reset(800, 600);
    RunDraws(draws, fromList);
    if (fromList.pixels != heaviest.Back().pixels) {
      std::fprintf(stderr, "bench: the heaviest frame's draw list does not match the frame\n");
      std::exit(3);
    }
  }

  World intro;
  World menu;
  World heaviest;
  std::vector<Draw> draws;
  media::Surface ownTarget = [] {
    media::Surface s;
    s.Reset(800, 600);
    return s;
  }();
  media::Surface sdlTarget;
  media::Surface pixmanTarget;
  SDL_Surface* sdlDest = nullptr;
  pixman_image_t* pixmanDest = nullptr;
  SdlPeer sdl;
  PixmanPeer pixman;
  std::vector<std::uint32_t> memcpyTarget = std::vector<std::uint32_t>(800 * 600);
  // What a platform adds to a frame to find the part of it to show.
  media::ShownPicture menuShown;
  media::ShownPicture heaviestShown;
};

}  // namespace

void RegisterFrameBenchmarks() {
  auto jobs = std::make_shared<FrameJobs>();
  FrameJobs& j = *jobs;
  Register("Frame_Intro", "ours", [jobs, &j] { j.intro.Frame(); });
  Register("Frame_Menu", "ours", [jobs, &j] { j.menu.Frame(); });
  // The frame and the comparison with the picture shown before it (the menu: nothing changed).
  Register("Frame_Menu", "ours_and_changes", [jobs, &j] {
    j.menu.Frame();
    j.menuShown.Take(j.menu.Back());
  });
  Register("Frame_Heaviest", "ours_and_changes", [jobs, &j] {
    j.heaviest.Frame();
    j.heaviestShown.Take(j.heaviest.Back());
  });
  Register("Frame_Heaviest", "ours", [jobs, &j] { j.heaviest.Frame(); });
  Register("Frame_Heaviest", "ours_drawlist", [jobs, &j] { RunDraws(j.draws, j.ownTarget); });
  Register("Frame_Heaviest", "pixman", [jobs, &j] { j.pixman.Run(j.draws, j.pixmanDest); });
  Register("Frame_Heaviest", "SDL_blit_gfx", [jobs, &j] { j.sdl.Run(j.draws, j.sdlDest); });
  // Where the heaviest frame's time goes: its draws split by kind.
  const media::ImageItem* sheet = &j.heaviest.Form().Puzzle().Item(0);
  const auto part = [&j, sheet](auto keep) {
    std::vector<Draw> some;
    for (const Draw& d : j.draws)
      if (keep(d, d.item == sheet)) some.push_back(d);
    return some;
  };
  const struct {
    const char* name;
    std::vector<Draw> draws;
  } parts[] = {
      {"FramePart_Layers",
       part([](const Draw& d, bool piece) { return d.kind == Draw::kCopy && !piece; })},
      {"FramePart_PlacedAndHeld",
       part([](const Draw& d, bool piece) { return d.kind == Draw::kCopy && piece; })},
      {"FramePart_TrayRotated", part([](const Draw& d, bool) { return d.kind == Draw::kRotated; })},
      {"FramePart_Sparks", part([](const Draw& d, bool) { return d.kind == Draw::kAdd; })},
  };
  for (const auto& p : parts) {
    Register(p.name, "ours", [jobs, &j, draws = p.draws] { RunDraws(draws, j.ownTarget); });
  }
  Register("Frame_Heaviest", "floor_memcpy", [jobs, &j] {
    std::memcpy(j.memcpyTarget.data(), j.heaviest.Back().pixels.data(), 800 * 600 * 4);
  });
}

}  // namespace tamsor::bench
