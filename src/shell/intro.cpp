// intro.cpp: the two captions that fade in and out before the menu.
//
// The intro draws no background: what the plate and the caption don't cover keeps the
// previous frame's picture. Its alpha runs from -182 to 304 and goes to the blend unclamped;
// the blend itself draws nothing at 0 and below and full strength from 255 up.
#include "shell/form.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor {

void TForm1::IntroScreen() {
  GameState& s = state_;
  const bool fadingIn = s.screen == kScreenIntroFadeIn1 || s.screen == kScreenIntroFadeIn2;
  const int caption = s.screen <= kScreenIntroFadeOut1 ? pattern::kGameTitle : pattern::kStudioLine;
  s.introAlpha += fadingIn ? 6 : -6;
  DrawAt(Layout(item::kIntroPlate), Back(), place::kIntroPlate);
  Layout(item::kIntroCaptions).DrawImageAlpha(Back(), place::kIntroCaption, caption, s.introAlpha);
  switch (s.screen) {
    case kScreenIntroFadeIn1:
      if (s.introAlpha > 300) s.screen = kScreenIntroFadeOut1;
      break;
    case kScreenIntroFadeOut1:
      if (s.introAlpha < -50) s.screen = kScreenIntroFadeIn2;
      break;
    case kScreenIntroFadeIn2:
      if (s.introAlpha > 300) s.screen = kScreenIntroFadeOut2;
      break;
    default:
      // The last phase stays on while the shutter closes; the transition's midpoint shows
      // the menu.
      if (s.introAlpha < -120 && s.transitionFrame == -1) {
        s.transitionFrame = 0;
        s.transitionAction = kActionMenu;
      }
      break;
  }
}

}  // namespace tamsor
