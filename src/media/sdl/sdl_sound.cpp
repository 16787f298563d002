// sdl_sound.cpp: STUB, replaced by the SDL2_mixer sound bank.
#include "media/sdl/sdl_sound.h"
#include "media/sdl/embedded_sounds.h"
namespace tamsor::sdl {
struct SdlSoundBank::Impl {};
SdlSoundBank::SdlSoundBank() : impl_(std::make_unique<Impl>()) {}
SdlSoundBank::~SdlSoundBank() = default;
void SdlSoundBank::PlaySound(int) {}
void SdlSoundBank::StopSound(int) {}
void SdlSoundBank::SetMuted(bool) {}
bool SdlSoundBank::Ready() const { return false; }
}
