// smoke_test.cpp: the error box text rule.
#include <gtest/gtest.h>

#include "media/game_error.h"

TEST(BoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  // ')' is 0x29 and '.' is 0x2E, so this text stays as it is.
  EXPECT_EQ(tamsor::media::BoxText("List index out of bounds (3)"), "List index out of bounds (3)");
  EXPECT_EQ(tamsor::media::BoxText("No such file"), "No such file.");
  EXPECT_EQ(tamsor::media::BoxText("Done."), "Done.");
  // Empty text has no last character to compare and must stay empty.
  EXPECT_EQ(tamsor::media::BoxText(""), "");
}
