// picture_drop.cpp: a dropped picture made into one of the menu's two puzzles.
#include "drop/picture_drop.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "media/dxg.h"
#include "media/game_error.h"
#include "puzzle_making/picture_file.h"
#include "puzzle_making/puzzle.h"
#include "puzzle_making/title.h"
#include "shell/image_lists.h"
#include "shell/screen_places.h"

namespace tamsor::drop {

namespace {

// A picture by its name or its first bytes, whether or not a puzzle can be made of it: a
// picture of another kind is refused with a box, anything else ignored.
bool LooksLikePicture(const std::string& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return false;
  if (puzzle_making::KindOfName(file) != puzzle_making::PictureKind::kNone) return true;
  unsigned char head[puzzle_making::kKindHeadSize] = {};
  std::size_t got = 0;
  std::string why;
  if (puzzle_making::File f = puzzle_making::OpenPlainFile(file, why))
    got = std::fread(head, 1, sizeof head, f.get());
  return puzzle_making::KindOfHead(head, got) != puzzle_making::PictureKind::kNone;
}

}  // namespace

bool MenuShowing(const TForm1& form) {
  const GameState& s = form.State();
  return s.screen == kScreenMenu && s.transitionFrame < 0;
}

int MenuPictureAt(const TForm1& form, int x, int y) {
  if (!MenuShowing(form)) return -1;
  // The same areas a press chooses a picture in.
  if (place::kPicture0Area.Contains(x, y)) return 0;
  if (place::kPicture1Area.Contains(x, y)) return 1;
  return -1;
}

std::string TitleFromFileName(const std::string& file) {
  std::string title = std::filesystem::path(file).stem().string();
  std::replace(title.begin(), title.end(), '_', ' ');
  title = puzzle_making::CleanTitle(title);
  if (title.empty()) return "My Picture";
  return puzzle_making::FirstCharacters(title, puzzle_making::kMaxTitleLength);
}

void UsePuzzleList(TForm1& form, int picture, const std::string& path) {
  media::ImageList& list = picture == 0 ? form.DXPuzzle0 : form.DXPuzzle1;
  media::ImageList fresh;
  media::LoadImageList(fresh, path);
  // The display holds the list by address: its content changes, the list stays.
  const bool prepared = list.Prepared();
  list = std::move(fresh);
  list.Prepare(prepared);
  // The fingerprint is worked out here, with the puzzle just made, so the next snapshot
  // taken inside a frame finds it ready.
  form.ListsReplaced();
  form.Fingerprint();
}

DropOutcome DropFile(TForm1& form, const std::string& file, int x, int y,
                     const std::string& playerDir, media::ErrorReporter& errors) {
  const int picture = MenuPictureAt(form, x, y);
  if (picture < 0 || !LooksLikePicture(file)) return DropOutcome::kIgnored;
  return MakeMenuPicture(form, file, picture, playerDir, errors);
}

DropOutcome MakeMenuPicture(TForm1& form, const std::string& file, int picture,
                            const std::string& playerDir, media::ErrorReporter& errors) {
  if (picture < 0 || picture > 1 || !MenuShowing(form)) return DropOutcome::kIgnored;
  try {
    if (playerDir.empty())
      throw media::GameError("There is no folder of your own to keep \"" + file +
                             "\" in: HOME is not set");
    std::error_code ec;
    std::filesystem::create_directories(playerDir, ec);
    if (ec) throw media::GameError("Cannot make the folder \"" + playerDir + "\": " + ec.message());
    const std::string target = playerDir + "/" + (picture == 0 ? kPuzzle0File : kPuzzle1File);
    puzzle_making::MakePuzzleFile(file, TitleFromFileName(file), target);
    UsePuzzleList(form, picture, target);
  } catch (const std::exception& e) {
    errors.ShowError(media::BoxText(e.what()));
    return DropOutcome::kRefused;
  }
  return DropOutcome::kReplaced;
}

}  // namespace tamsor::drop
