// The image store: every picture the build makes loads, codes without a
// picture give none, and a folder without the images leaves every entry
// empty instead of failing.
#include <gtest/gtest.h>

#include "gui/views/OVV_ImageStore.h"
#include "tests/gui/views/ViewTestFrame.h"

namespace {

using OVV::ImageStore;

TEST(ImageStoreTest, LoadsTheBuildsImagesAndRefusesCodesWithoutOne) {
  ASSERT_TRUE(viewtest::SharedGraphics());
  const ImageStore store(viewtest::BuildRoot());
  EXPECT_EQ(32, store.LoadedCount());
  for (std::size_t i : {ImageStore::kWood, ImageStore::kGrid, ImageStore::kIcon}) EXPECT_NE(nullptr, store.Get(i)) << i;
  EXPECT_NE(nullptr, store.Get(ImageStore::kFirstPiece)) << "the empty square's picture is loaded";
  for (int code : {0, 8, 16, 24, 32, 200, -1}) EXPECT_EQ(nullptr, store.Piece(code)) << code;
  for (int code : {1, 7, 15, 17, 31}) EXPECT_NE(nullptr, store.Piece(code)) << code;
  EXPECT_EQ(nullptr, store.Get(ImageStore::kEntries));
}

TEST(ImageStoreTest, MissingFilesLeaveTheirEntriesEmpty) {
  ASSERT_TRUE(viewtest::SharedGraphics());
  const ImageStore store(L"/nonexistent/folder/");
  EXPECT_EQ(0, store.LoadedCount());
  EXPECT_EQ(nullptr, store.Piece(1));
  EXPECT_EQ(nullptr, store.Get(ImageStore::kWood));
}

}  // namespace
