// The engine registration dialog: its texts, rows in the engine map's key
// order, ADD through the file dialog (every file offered), one row per
// executable, DELETE, and the close that tells the main frame once.
#include "gui/dialogs/OVV_EngineSetupDialog.h"

#include "guc/VTR_GUC_Button.h"
#include "guc/VTR_GUC_ListBox.h"
#include "gui/frame/OVV_MessageId.h"
#include "gui/game/OVV_GameManager.h"
#include "platform/crt.h"
#include "tests/gui/dialogs/DialogTestFrame.h"

namespace {

using dialogtest::DialogTest;
using OVV::EngineSetupDialog;
using OVV::GameManager;

// Clicks through a real dialog on the off-screen frame and checks three views of the same state
// against each other: the rows shown, the keys of the GameManager's engine map, and the messages
// noted by the frame. The map belongs to the singleton, not to the dialog, so engines registered
// before a dialog is made appear in it as rows. The tests link their engines first, then make the
// dialog, and steer the file dialog through fileAnswer_.
class EngineSetupDialogTest : public DialogTest {
 protected:
  std::shared_ptr<EngineSetupDialog> Make() { return VTR::Core::Factory<EngineSetupDialog>::Create(Layer(1)); }
  // An item that is not a Label becomes "?", so the comparison fails with a readable text instead
  // of a null dereference.
  static std::vector<std::string> Rows(const EngineSetupDialog& d) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < d.GetList()->GetCount(); ++i) {
      const auto label = std::dynamic_pointer_cast<VTR::GUC::Label>(d.GetList()->GetItem(i));
      rows.push_back(label ? pel::Utf16ToUtf8(label->GetText().Data()) : "?");
    }
    return rows;
  }
  // Keeps the map's own order, so comparing it with Rows checks the order as well as the content.
  static std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, entry] : GameManager::GetInstance()->GetEngineList()) keys.push_back(key);
    return keys;
  }
};

TEST_F(EngineSetupDialogTest, AddsThroughTheFileDialogInKeyOrderAndDeletesTheSelectedRow) {
  // The keys are whole paths: a/y sorts before b/x although y is added second and its file name
  // comes after x.
  const std::string x = LinkEngine("b/x"), y = LinkEngine("a/y");
  const auto dialog = Make();
  EXPECT_EQ(pel::Utf16ToUtf8(dialog->GetTitle().Data()), "エンジン登録");
  ASSERT_TRUE(dialog->GetAddButton() && dialog->GetDeleteButton());
  EXPECT_EQ(pel::Utf16ToUtf8(dialog->GetAddButton()->GetText().Data()), "追加");
  EXPECT_EQ(pel::Utf16ToUtf8(dialog->GetDeleteButton()->GetText().Data()), "削除");
  EXPECT_FLOAT_EQ(dialog->GetList()->GetSize().x, 200);
  EXPECT_TRUE(dialog->IsVisible());

  std::vector<std::wstring> filters;
  // The lambda captures this by reference, so the test picks another file by assigning it between
  // clicks; empty stands for a cancelled dialog.
  std::string answer = x;
  fileAnswer_ = [&](const OPENFILENAMEW& ofn, std::wstring& path) {
    EXPECT_EQ(ofn.nMaxFile, 1024u);
    // The filter is a run of zero-terminated strings closed by an empty one, so each step skips
    // the text and its terminator.
    for (const wchar_t* f = ofn.lpstrFilter; f != nullptr && *f != 0; f += std::wcslen(f) + 1) filters.push_back(f);
    if (answer.empty()) return false;
    path = pel::Utf8ToUtf16(answer);
    return true;
  };
  // The filters are compared before the next click, because each opening appends its strings
  // again.
  ClickOn(dialog->GetAddButton());
  // Executables have no extension here: every file is offered.
  EXPECT_EQ(filters, (std::vector<std::wstring>{L"実行ファイル", L"*", L"All Files(*.*)", L"*"}));
  answer = y;
  ClickOn(dialog->GetAddButton());
  EXPECT_EQ(Keys(), (std::vector<std::string>{y, x}));
  EXPECT_EQ(Rows(*dialog), (std::vector<std::string>{"y", "x"}));

  // Cancelled: nothing changes.
  answer.clear();
  ClickOn(dialog->GetAddButton());
  EXPECT_EQ(Rows(*dialog), (std::vector<std::string>{"y", "x"}));

  // DELETE without a row changes nothing; with row 2, '/b/x' goes.
  ClickOn(dialog->GetDeleteButton());
  EXPECT_EQ(Keys().size(), 2u);
  // Item 1 is the second row, x; the click selects it for the DELETE that follows.
  ClickOn(dialog->GetList()->GetItem(1));
  ClickOn(dialog->GetDeleteButton());
  EXPECT_EQ(Keys(), std::vector<std::string>{y});
  EXPECT_EQ(Rows(*dialog), std::vector<std::string>{"y"});
  EXPECT_EQ(Count(OVV::Msg_UpdateEngineList), 0) << "only the close tells the main frame";
}

TEST_F(EngineSetupDialogTest, TheSameExecutableTwiceIsOneRowAndAFailedOneNone) {
  const std::string y = LinkEngine("a/y");
  const auto dialog = Make();
  // Adding a known engine still returns true. The third path differs only by a "." part and must
  // end up at the same key.
  EXPECT_TRUE(dialog->AddEngine(y));
  EXPECT_TRUE(dialog->AddEngine(y));
  EXPECT_TRUE(dialog->AddEngine((dir_ / "a" / "." / "y").string()));
  EXPECT_EQ(Keys(), std::vector<std::string>{y});
  EXPECT_EQ(Rows(*dialog), std::vector<std::string>{"y"});
  boxes_.clear();
  EXPECT_FALSE(dialog->AddEngine((dir_ / "missing").string()));
  EXPECT_EQ(Keys(), std::vector<std::string>{y});
  EXPECT_EQ(boxes_.size(), 0u) << "the failure goes to the main frame, which is not the hub here";
  // Counted over the whole test, so the three successful adds sent no such message.
  EXPECT_EQ(Count(OVV::Msg_UpdateParam), 1);
}

TEST_F(EngineSetupDialogTest, ClosingTellsTheMainFrameOnceAndLeavesTheLayer) {
  GameManager::GetInstance()->RegisterEngine(LinkEngine("z"));
  const auto first = Make();
  const auto second = Make();
  EXPECT_EQ(Rows(*first), std::vector<std::string>{"z"});
  // The later one is on top, its backdrop over the first.
  const auto backdrop = second->GetBackdrop();
  // The backdrop is held in a variable from before the close, so its parent can still be checked
  // afterwards.
  EXPECT_EQ(backdrop->GetMasterLayer(), Layer(1));
  ClickOn(second->GetCloseButton());
  EXPECT_EQ(Count(OVV::Msg_UpdateEngineList), 1);
  EXPECT_FALSE(second->IsVisible());
  EXPECT_FALSE(backdrop->GetParent()) << "out of the layer";
  EXPECT_FALSE(second->GetParent());
  EXPECT_EQ(first->GetBackdrop()->GetMasterLayer(), Layer(1)) << "the other one stays";
  // The second backdrop no longer covers this button. The count reaches 2, one for each dialog
  // closed.
  ClickOn(first->GetCloseButton());
  EXPECT_EQ(Count(OVV::Msg_UpdateEngineList), 2);
}

}  // namespace
