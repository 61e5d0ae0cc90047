/*
 * Checks the table that turns message and command numbers into their names, which is parsed from
 * the enumeration's own text. The tests pin that text, look up numbers inside and just outside the
 * range, and compare a table parsed here with what GetMessageIdName returns. The lookup shares one
 * table, so the threaded test must come first to catch its first use.
 */
#include "gui/frame/OVV_MessageId.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// First in the file: in a process of its own (ctest) this is the first call.
TEST(MessageId, ThreadsMakingTheFirstCallTogetherShareOneTable) {
  constexpr int kThreads = 8;
  // Each thread writes its own element and the vector is not resized meanwhile, so no lock is
  // needed; the joins come before the reading.
  std::vector<const char*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(
        [&seen, i] { seen[static_cast<std::size_t>(i)] = OVV::GetMessageIdName(OVV::MID_View_Window_Record); });
  for (auto& t : threads) t.join();
  // EXPECT_EQ on char pointers compares addresses, so this asks for the same table and not merely
  // equal text.
  for (const char* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_STREQ(seen[0], "MID_View_Window_Record");
  EXPECT_EQ(OVV::GetMessageIdName(OVV::MID_View_Window_Record), seen[0]);
}

TEST(MessageId, TheTextIsTheEnumerationAsWritten) {
  const std::string text = OVV::kMessageIdText;
  EXPECT_EQ(text.size(), 1806u);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(text.rfind("Msg_UpdateRecord = WIN::kID_VTR_USER , Msg_UpdateTitle , Msg_UpdateParam , ", 0), 0u);
  const std::string tail = "MID_ChangeWin_SubWindow7 , MID_ChangeWin_SubWindow8";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(MessageId, IdsGiveTheirNamesAndOthersNone) {
  const struct {
    UINT id;
    const char* name;
  } cases[] = {
      {43008, "Msg_UpdateRecord"},
      {43009, "Msg_UpdateTitle"},
      {43025, "Msg_LearningLoad"},
      {43026, "MID_MenuFrame"},
      {43058, "MID_ViewSupport_ShowMoveTarget"},
      {43066, "MID_Window_Locate_________"},
      {43079, "MID_WinMoveMenu"},
      {43088, "MID_ChangeWin_SubWindow8"},
      {43007, ""},
      {43089, ""},
      {0, ""},
      {OVV::Msg_EngineAnswer, ""},
      {0xFFFFFFFFu, ""},
  };
  // The named ids run from 43008 to 43088, which is 81 numbers. 43007 and 43089 lie one step
  // outside and give an empty string, not null.
  for (const auto& c : cases) EXPECT_STREQ(OVV::GetMessageIdName(c.id), c.name) << c.id;
  // Nine underscores after "Locate".
  EXPECT_EQ(std::string(OVV::GetMessageIdName(43066)), "MID_Window_Locate" + std::string(9, '_'));
}

TEST(MessageId, EveryNameIsWholeAndNoNameHoldsABlank) {
  OVV::MessageIdTable table{};
  OVV::ParseMessageIdText(table);
  // Stops the test on a wrong count, since the loop below relies on it.
  ASSERT_EQ(table.count, 81u);
  for (UINT i = 0; i < table.count; ++i) {
    const UINT id = OVV::kID_VTR_USER + i;
    const std::string name = OVV::GetMessageIdName(id);
    EXPECT_STREQ(table.name[i], name.c_str()) << id;
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
    EXPECT_EQ(name.find('='), std::string::npos) << name;
    // The first 18 entries are messages: index 17 is 43025, Msg_LearningLoad, and index 18 is
    // 43026, MID_MenuFrame.
    EXPECT_TRUE(name.rfind(i < 18 ? "Msg_" : "MID_", 0) == 0) << name;
  }
}

}  // namespace
