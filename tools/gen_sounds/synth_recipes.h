// synth_recipes.h: the raw (unscaled) signal of each recording, before the common finish.
#pragma once

#include <vector>

namespace tamsor::synth {

// Each returns exactly `frames` samples at `rate`.
std::vector<double> MakeHarp(int rate, int frames);
std::vector<double> MakeClick(int rate, int frames);
std::vector<double> MakeShutterOpen(int rate, int frames);
std::vector<double> MakeShutterClose(int rate, int frames);
std::vector<double> MakePickUp(int rate, int frames);
std::vector<double> MakeSnap(int rate, int frames);
std::vector<double> MakeReturn(int rate, int frames);
std::vector<double> MakeApplause(int rate, int frames);
// The music loop: whole bars, continuous across the point where its end meets its start.
std::vector<double> MakeMusicLoop(int rate, int frames);

}  // namespace tamsor::synth
