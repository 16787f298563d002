// frame_bench.cpp: whole frames through the real core on the headless platform (intro, menu,
// the heaviest game frame), and the heaviest frame's draws done by pixman and by SDL.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench_registry.h"
#include "bench_world.h"
#include "media/held_draws.h"
#include "media/shown_picture.h"
#include "peers.h"

namespace tamsor::bench {

namespace {

struct FrameJobs {
  FrameJobs() {
    intro.SetUpIntro();
    menu.SetUpMenu();
    heaviest.SetUpHeaviest();
    rocking.SetUpRocking();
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
  // A new game of the second picture, left alone: frame after frame its tray's pieces rock,
  // drawn only where they reach (the parts), as in the running game.
  World rocking;
  media::HeldDraws rockingDraws;
  // Written over between two frames (its first 8 MB, and a byte of every page of all of it),
  // it leaves the caches and the address translations as cold as the game finds them after its
  // sleep between frames, where the other threads and the X server ran.
  std::vector<std::uint8_t> evict = std::vector<std::uint8_t>(std::size_t{64} << 20);
  std::uint8_t evictValue = 0;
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
  // The rocking tray's frames one after another, with the caches warm, and with them emptied
  // before each frame (the emptying alone beside it: the difference is the frame's).
  const auto rockingFrame = [&j] {
    j.rockingDraws.Begin(j.rocking.Back());
    j.rocking.form.Timer1Timer();
    j.rockingDraws.Finish(j.rocking.Back());
  };
  const auto emptyCaches = [&j] {
    ++j.evictValue;
    std::memset(j.evict.data(), j.evictValue, std::size_t{8} << 20);
    for (std::size_t at = 0; at < j.evict.size(); at += 4096) j.evict[at] = j.evictValue;
  };
  Register("Frame_Rocking", "ours", rockingFrame);
  Register("Frame_RockingCold", "ours", [rockingFrame, emptyCaches] {
    emptyCaches();
    rockingFrame();
  });
  Register("Frame_RockingCold", "floor_emptying_alone", emptyCaches);
  Register("Frame_Heaviest", "floor_memcpy", [jobs, &j] {
    std::memcpy(j.memcpyTarget.data(), j.heaviest.Back().pixels.data(), 800 * 600 * 4);
  });
}

}  // namespace tamsor::bench
