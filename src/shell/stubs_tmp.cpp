// stubs_tmp.cpp: STUB screens, replaced one by one.
#include "shell/form.h"
namespace tamsor {
// Empty bodies for the form's screens, set-up and input steps and for the particle routines, so
// that calls to them link and return at once. The form's state, the particle pool and the surface
// stay untouched.
void TForm1::Off(int) {}
void TForm1::initGame() {}
void TForm1::Keyboard() {}
void TForm1::Scroller() {}
void TForm1::DrawPuzzle() {}
void TForm1::Buttons() {}
void TForm1::IntroScreen() {}
void TForm1::MenuScreen() {}
void TForm1::AboutScreen() {}
void TForm1::GameScreen() {}
void TForm1::BuildPuzzle(int, int, int, int) {}
void TForm1::ShufflePieces() {}
void TForm1::PickUpTest(int) {}
void TForm1::HeldPass() {}
void ClearParticles(ParticlePool&) {}
void EmitParticles(ParticlePool&, RandomGenerator&, int, int, int, int, int, int, int, int) {}
void DrawParticles(ParticlePool&, const media::ImageList&, media::Surface&) {}
}
