// picture_drop.h: a PNG or JPEG file dropped on one of the menu's two pictures becomes that
// puzzle (a picture of another kind gets a box saying so): made into a puzzle list as
// tamsor-make-puzzle makes it, kept in the player's own folder, loaded and shown at once.
// Platform-free: the platform says which file was dropped and where the cursor was.
#pragma once

#include <string>

#include "media/display.h"
#include "shell/form.h"

namespace tamsor::drop {

// True when the menu shows with no shutter passing: the only time its pictures can change.
bool MenuShowing(const TForm1& form);

// Which menu picture lies under (x, y) in client coordinates: 0 or 1, or -1 when the menu
// is not showing (MenuShowing) or the point is on neither picture.
int MenuPictureAt(const TForm1& form, int x, int y);

// The puzzle's title from a file's name: the name without its folder and extension,
// underscores as spaces, cleaned as any title (puzzle_making/title.h: control characters
// gone, bytes that are no UTF-8 shown as U+FFFD, trimmed), at most 60 characters; "My Picture"
// when nothing is left.
std::string TitleFromFileName(const std::string& file);

// Loads the puzzle list file at `path` in place of menu picture `picture`'s list (0 or 1), as
// a dropped picture's list is loaded. Throws GameError naming the file when it cannot be read;
// the list is then as it was.
void UsePuzzleList(TForm1& form, int picture, const std::string& path);

enum class DropOutcome {
  kIgnored,   // not on a menu picture, or no picture file at all: nothing happened
  kReplaced,  // the picture is now that puzzle
  kRefused,   // a picture that could not be made into a puzzle (broken, too small, a GIF or
              // another kind than PNG and JPEG, a pipe named as a picture): a box said why
};

// The picture file `file` made into menu picture `picture` (0 or 1) while the menu shows, as a
// drop on it makes it: the list written to `playerDir`/puzzleN.dxg and loaded. Any failure (not
// a picture at all among them: the player chose this file as one) is reported through `errors`
// and leaves the list and its file as they were. kIgnored when the menu is not showing.
DropOutcome MakeMenuPicture(TForm1& form, const std::string& file, int picture,
                            const std::string& playerDir, media::ErrorReporter& errors);

// A file dropped with the cursor at (x, y). A picture (told by its first bytes or its
// extension: PNG, JPEG, GIF, WebP, BMP, TIFF, HEIC, AVIF) dropped on menu picture N is made
// into a puzzle written to `playerDir`/puzzleN.dxg through a temporary file and a rename, then
// loaded in place of that picture's list. Any failure (a picture of a kind other than PNG and
// JPEG among them) is reported through `errors` and leaves the picture's list and its file as
// they were.
DropOutcome DropFile(TForm1& form, const std::string& file, int x, int y,
                     const std::string& playerDir, media::ErrorReporter& errors);

}  // namespace tamsor::drop
