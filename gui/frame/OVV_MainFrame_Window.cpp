// The main frame as a window: creation, size, timers, title and close.
#include "gui/frame/OVV_MainFrame.h"

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_Sprite.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/editors/OVV_AIParameterWindow.h"
#include "gui/editors/OVV_EvaluationValuesEditor.h"
#include "gui/editors/OVV_LearningSettingForm.h"
#include "gui/editors/OVV_SearchEditWindow.h"
#include "gui/game/OVV_GameManager.h"
#include "gui/dialogs/OVV_TB_SelectSize.h"
#include "gui/frame/OVV_Toolbar.h"
#include "gui/params/OVV_ParameterSetsInstall.h"
#include "gui/views/OVV_BasicWindow.h"
#include "gui/views/OVV_EditViewer.h"
#include "gui/views/OVV_GameViewer.h"
#include "gui/views/OVV_ImageStore.h"
#include "gui/views/OVV_RecordViewer.h"
#include "gui/views/OVV_ValueViewer.h"
#include "platform/crt.h"
#include "platform/kernel.h"

#include <clocale>
#include <mutex>

namespace OVV {

const wchar_t* const ProgramTitle = L"Pelmora";

namespace {

constexpr char kMainFrameId[] = "MainFrame";
constexpr COLORREF kBackground = 0x808080;
constexpr UINT kStartupDelayMs = 10;
constexpr UINT kAutoSaveMs = 3000;
constexpr UINT kCheckMessageMs = 200;

// Two rows per player, first player's then second player's, searched score
// before static evaluation; the value view draws them in this order.
void AddScoreRows() {
  struct Row {
    int side;
    const wchar_t* name;
    VTR::DX::ColorType color;
  };
  const Row rows[] = {
      {0, L"探索評価", VTR::DX::ColorType(1.0f, 0.0f, 0.0f, 1.0f)},
      {1, L"探索評価", VTR::DX::ColorType(0.0f, 0.0f, 1.0f, 1.0f)},
      {0, L"静的評価", VTR::DX::ColorType(1.0f, 0.5f, 0.0f, 1.0f)},
      {1, L"静的評価", VTR::DX::ColorType(0.0f, 0.5f, 1.0f, 1.0f)},
  };
  const auto gm = GameManager::GetInstance();
  for (const Row& row : rows) {
    ScoreEntry entry;
    // The value view reads the names as Japanese code-page text.
    pel::ToNarrow(pel::CodePage::Cp932, row.name, entry.name);
    entry.color = row.color;
    gm->GetPlayer(row.side).AddScoreEntry(entry);
  }
}

}  // namespace

MainFrame::MainFrame()
    : BaseFrame(std::make_shared<VTR::DX::Graphics>()),
      saveSysData_([this] { return SaveSysData(); }),
      saveWinData_([this] { return SaveWinData(); }),
      loadWinData_([this] { LoadWinData(); }),
      loadSysData_([this] { LoadSysData(); }) {}

MainFrame::~MainFrame() = default;

bool MainFrame::OnInitialize() {
  // Every data path of the program starts in the program's own folder.
  const std::string folder = pel::ModuleFolderUtf8();
  if (folder.empty()) {
    SetStartFailure("Pelmora: the program's own folder could not be found");
    return false;
  }
  std::wstring root = pel::Utf8ToUtf16(folder);
  if (root.back() != L'/' && root.back() != L'\\') root += L'/';
  GameManager::GetInstance()->SetRootDirectory(root);
  InstallParameterSets();
  return BaseFrame::OnInitialize();
}

std::int64_t MainFrame::OnCreate() {
  const std::int64_t created = BaseFrame::OnCreate();
  if (created < 0) return created;
  // The game side's messages come to this window from now on.
  SetHWnd(GetHwnd());
  SetTextW(ProgramTitle);
  SetUserId(VTR::Core::String(L"MainFrame"));

  spriteManager = std::make_shared<VTR::DX::SpriteDrawManager>();
  // Board and piece images, below the root directory set at initialisation.
  imageStore = std::make_shared<ImageStore>();

  // The toolbar in the dialog layer across the top; it sets its own height,
  // and the views' layer starts below it.
  RECT client{};
  GetClientRect(&client);
  float toolbarBottom = 0.0f;
  if (const auto dialogLayer = GetLayer(1)) {
    toolbar =
        VTR::Core::Factory<Toolbar>::Create(dialogLayer->GetContentContainer(), VTR::GUC::PointF(0.0f, 0.0f),
                                            VTR::GUC::PointF(static_cast<float>(client.right - client.left), 30.0f));
    if (toolbar) {
      toolbar->Layout();
      toolbarBottom = toolbar->GetRect().w;
    }
  }
  if (const auto layer = GetLayer(0)) {
    layer->SetPosition(VTR::GUC::PointF(0.0f, toolbarBottom));
    layer->SetDrawBackground(true);
  }
  std::setlocale(LC_CTYPE, "JPN");

  // Rows 1-3 of the views: game, comment, debug.
  const VTR::GUC::ComponentPtr viewArea = GetLayer(0) ? GetLayer(0)->GetContentContainer() : nullptr;
  gameViewer = VTR::Core::Factory<GameViewer>::Create(viewArea, spriteManager, imageStore);
  if (gameViewer) gameViewer->SetUserID("ViewGame");
  // The text views: the person's comment and the engines' dialogue.
  commentViewer = VTR::Core::Factory<EditViewer>::Create(viewArea, VTR::GUC::PointF(2, 2), VTR::GUC::PointF(200, 200));
  if (commentViewer) {
    commentViewer->SetTitle(kCommentViewTitle);
    commentViewer->SetUserID("ViewComment");
  }
  debugViewer = VTR::Core::Factory<EditViewer>::Create(viewArea, VTR::GUC::PointF(2, 2), VTR::GUC::PointF(200, 200));
  if (debugViewer) {
    debugViewer->SetTitle(kDebugViewTitle);
    debugViewer->SetUserID("ViewDebug");
  }
  SetEngineLineSink(debugViewer);
  static std::once_flag scoreRows;
  std::call_once(scoreRows, AddScoreRows);
  recordViewer = VTR::Core::Factory<RecordViewer>::Create(viewArea, VTR::GUC::PointF(0, 0), VTR::GUC::PointF(300, 300));
  if (recordViewer) {
    recordViewer->SetUserID("ViewRecord");
    // The start row from the first paint on.
    recordViewer->Fill(GameManager::GetInstance()->GetRecord());
  }
  // The value view's bars take the score rows made just above.
  const ValueViewer::ColorPairs valuePairs = {{
      {VTR::DX::ColorType(0xFF0000FFu), VTR::DX::ColorType(0x0000FFFFu)},
      {VTR::DX::ColorType(0xFFFF00FFu), VTR::DX::ColorType(0x008000FFu)},
      {VTR::DX::ColorType(0xFF0000FFu), VTR::DX::ColorType(0x0000FFFFu)},
      {VTR::DX::ColorType(0xFF0000FFu), VTR::DX::ColorType(0x0000FFFFu)},
  }};
  valueViewer = VTR::Core::Factory<ValueViewer>::Create(viewArea, valuePairs);
  if (valueViewer) valueViewer->SetUserID("ViewValues");
  // Row 6: the evaluation editor, drawing the board's images.
  evaluationEditor = VTR::Core::Factory<EvaluationValuesEditor>::Create(viewArea, VTR::GUC::PointF(0, 0),
                                                                        VTR::GUC::PointF(1100, 400), imageStore);
  if (evaluationEditor) evaluationEditor->SetUserID("ViewEvaluate");
  searchEditor =
      VTR::Core::Factory<SearchEditWindow>::Create(viewArea, VTR::GUC::PointF(0, 0), VTR::GUC::PointF(-1, -1));
  if (searchEditor) searchEditor->SetUserID("ViewSearching");
  learningForm =
      VTR::Core::Factory<LearningSettingForm>::Create(viewArea, VTR::GUC::PointF(0, 0), VTR::GUC::PointF(-1, -1));
  if (learningForm) InstallLearningForm();
  aiEditor = VTR::Core::Factory<AIParameterWindow>::Create(viewArea, VTR::GUC::PointF(0, 0), VTR::GUC::PointF(-1, -1));
  if (aiEditor) aiEditor->SetUserID("ViewAI");
  // The views go into the list in the order game, comment, debug, record,
  // values, evaluation editor, search editor, learning form, AI editor.
  SetColorBG(kBackground, nullptr);
  if (gameViewer) AttachView(gameViewer);
  if (commentViewer) AttachView(commentViewer);
  if (debugViewer) AttachView(debugViewer);
  if (recordViewer) AttachView(recordViewer);
  if (valueViewer) AttachView(valueViewer);
  if (evaluationEditor) AttachView(evaluationEditor);
  if (searchEditor) AttachView(searchEditor);
  if (learningForm) AttachView(learningForm);
  if (aiEditor) AttachView(aiEditor);

  SetTimer(GetHwnd(), TID_STARTUP_LOAD, kStartupDelayMs, nullptr);
  SetTimer(GetHwnd(), TID_AUTOSAVE, kAutoSaveMs, nullptr);
  VTR::GUC::SetApplicationFrame(std::static_pointer_cast<VTR::GUC::FrameEvent>(GetInstance()));
  return created;
}

std::int64_t MainFrame::OnSize(int& type) {
  On_Size();
  return 0;
}
std::int64_t MainFrame::OnTimer(UINT_PTR id) { return On_Timer(id); }
std::int64_t MainFrame::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  return On_UserMessage(message, wParam, lParam);
}
std::int64_t MainFrame::OnCommand(std::uint16_t id, std::uint16_t code, HWND control) {
  return On_Command(id, code, control);
}
std::int64_t MainFrame::OnClose() { return OnCloseRequest() == 0 ? 0 : 1; }

void MainFrame::On_Size() {
  int type = SIZE_RESTORED;
  BaseFrame::OnSize(type);
  // The toolbar's right edge follows the client width once it exists.
  if (toolbar && GetHwnd() != nullptr) {
    RECT client{};
    GetClientRect(&client);
    toolbar->SetRect(VTR::GUC::RectF(0.0f, 0.0f, static_cast<float>(client.right - client.left), 0.0f), 4);
  }
}

int MainFrame::OnCloseRequest() {
  // The game ends even when the close is then refused.
  BattleBreak();
  VTR::Core::DebugOutput("MainFrame : close: game broken\n");
  // Ignore (0) counts as success; only abort (-1) keeps the window.
  const int sys = saveSysData_ ? saveSysData_() : 1;
  VTR::Core::DebugPrintF("MainFrame : close: sysdata %d\n", sys);
  if (sys == -1) return -1;
  const int win = saveWinData_ ? saveWinData_() : 1;
  VTR::Core::DebugPrintF("MainFrame : close: windata %d\n", win);
  if (win == -1) return -1;
  closing_ = true;
  return 0;
}

std::wstring MainFrame::TitleText() {
  const auto gm = GameManager::GetInstance();
  std::wstring title = std::wstring(ProgramTitle) + L" ver1.0RC2 ";
  const int mode = gm->GetGameMode();
  switch (mode) {
    case GameManager::kModeGame:
      title += L" [対局中] ";
      break;
    case GameManager::kModeEdit:
      title += L" [編集中] ";
      break;
    case GameManager::kModeLearning:
      title += L" [学習対局中] ";
      break;
    default:
      break;
  }
  if (mode != GameManager::kModeNone) {
    switch (gm->GetInputStep()) {
      case 0:
        title += L" [駒を選択してください] ";
        break;
      case 1:
        title += L" [駒の移動先を選んでください] ";
        break;
      case 2:
        title += L" [駒の打つ場所を選んでください] ";
        break;
      default:
        break;
    }
  }
  return title;
}

void MainFrame::UpdateTitle() { SetTextW(TitleText().c_str()); }

void MainFrame::SetSettingsSavers(SettingsSaver sysData, SettingsSaver winData) {
  saveSysData_ = std::move(sysData);
  saveWinData_ = std::move(winData);
}
void MainFrame::SetSettingsLoaders(SettingsLoader winData, SettingsLoader sysData) {
  loadWinData_ = std::move(winData);
  loadSysData_ = std::move(sysData);
}

void MainFrame::StartupLoad() {
  SetVisible(true);
  VTR::Core::DebugOutput("MainFrame : startup: shown\n");
  KillTimer(GetHwnd(), TID_STARTUP_LOAD);
  VTR::Core::DebugOutput("MainFrame : startup: timer 103 stopped\n");
  if (loadWinData_) loadWinData_();
  VTR::Core::DebugOutput("MainFrame : startup: windata read\n");
  if (loadSysData_) loadSysData_();
  VTR::Core::DebugOutput("MainFrame : startup: sysdata read\n");
  SetTimer(GetHwnd(), TID_CHECK_MSG, kCheckMessageMs, nullptr);
  VTR::Core::DebugOutput("MainFrame : startup: timer 105 started\n");
  if (learningForm) learningForm->RefreshAIList();
  VTR::Core::DebugOutput("MainFrame : startup: AI lists refreshed\n");
}

void MainFrame::InstallLearningForm() {
  learningForm->SetUserID("ViewLearning");
  // The learning games read the form's choices; sysdata.dat's learning keys
  // are the form's values.
  if (const auto settings = std::dynamic_pointer_cast<LearningSettingsOfSets>(GetLearningSettings()))
    settings->SetChoices(learningForm);
  SetLearningKeys(learningForm);
}

void MainFrame::UninstallLearningForm() {
  if (!learningForm) return;
  if (const auto settings = std::dynamic_pointer_cast<LearningSettingsOfSets>(GetLearningSettings()))
    settings->SetChoices(nullptr);
  SetLearningKeys(nullptr);
}

void MainFrame::OnTerminate() {
  // Everything that holds GPU objects goes now, while the device and the
  // video system are still there; the singleton itself lives until exit.
  if (GetHwnd() != nullptr)
    for (UINT_PTR id : {TID_STARTUP_LOAD, TID_AUTOSAVE, TID_CHECK_MSG, TID_LEARNING_NEXT}) KillTimer(GetHwnd(), id);
  SetHWnd(nullptr);
  VTR::GUC::SetApplicationFrame({});
  BasicWindow::ReleaseMoveMenu();
  SetEngineLineSink(nullptr);
  TB_SelectSize::GetInstance().reset();
  EvaluationValuesEditor::ReleaseSharedResources();
  for (const std::shared_ptr<BasicWindow>& view : std::vector<std::shared_ptr<BasicWindow>>(views)) DetachView(view);
  subWindows.clear();
  UninstallLearningForm();
  toolbar.reset();
  gameViewer.reset();
  commentViewer.reset();
  debugViewer.reset();
  recordViewer.reset();
  valueViewer.reset();
  evaluationEditor.reset();
  searchEditor.reset();
  // The learning form may own the settings file's learning keys.
  SetLearningKeys(nullptr);
  learningForm.reset();
  aiEditor.reset();
  newGameDialog.reset();
  imageStore.reset();
  spriteManager.reset();
  ReleaseLayers();
  ScoreBar::ReleaseFont();
  ReleaseSharedFont();
  BaseFrame::OnTerminate();
}

}  // namespace OVV
