// Pelmora's main window: the Direct3D frame with the toolbar and the views,
// the program's timers, and the target that the game manager, the engine
// link and the dialogs post and send their messages to. Made without a
// device (the device comes with the window), so the game side and its
// tests can take it without a display.
#pragma once

#include "core/VTR_Core_IdPool.h"
#include "gui/frame/OVV_BaseFrame.h"
#include "gui/frame/OVV_EngineLines.h"
#include "gui/frame/OVV_LearningKeys.h"
#include "gui/frame/OVV_SettingsFile.h"
#include "gui/game/OVV_GameNotifier.h"
#include "platform/win32_types.h"
#include "shogi/OV_EvaluationParam3.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VTR::Core::zzz {
class Tag;
}
namespace VTR::DX {
class SpriteDrawManager;
}
namespace VTR::GUC {
class ActiveMenu;
}

namespace OVV {

class AIParameterWindow;
class ChildFrame;
class EditViewer;
class EvaluationValuesEditor;
class GameViewer;
class ImageStore;
class LearningSettingForm;
class NewDialog;
class RecordViewer;
class SearchEditWindow;
class Toolbar;
class ValueViewer;
struct ChangeSubWindowParam;

// The program's name, the start of every title.
extern const wchar_t* const ProgramTitle;

class MainFrame : public BaseFrame, public GameNotifier {
 public:
  MainFrame();
  ~MainFrame() override;

  // The process-wide frame, made on first use; it installs itself as the
  // game side's notifier.
  static std::shared_ptr<MainFrame> GetInstance();

  // The target of the game side's messages: the frame's own window once it
  // exists (tests may set another); null before.
  HWND GetHWnd() const { return target_.load(std::memory_order_acquire); }
  // A new window has none of the old one's messages waiting.
  void SetHWnd(HWND hwnd) {
    target_.store(hwnd, std::memory_order_release);
    scoreRedrawPosted_ = false;
  }

  // PostMessageW / SendMessageW to the frame's window; without a window
  // nothing is sent (false / 0).
  bool Post(UINT msg, WPARAM wParam, LPARAM lParam) const;
  LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam) const;

  // The frame's window timers (100 and 101 are the game manager's clocks).
  static constexpr UINT_PTR TID_CLOCK_FIRST = 100;
  static constexpr UINT_PTR TID_CLOCK_SECOND = 101;
  // Once, 10 ms after the window exists: shows it and restores the settings.
  static constexpr UINT_PTR TID_STARTUP_LOAD = 103;
  // Every 3 s: modified parameter sets are saved.
  static constexpr UINT_PTR TID_AUTOSAVE = 104;
  // Every 200 ms: engine lines into the debug view.
  static constexpr UINT_PTR TID_CHECK_MSG = 105;
  // The one-shot timer that starts the next learning game after the gap.
  static constexpr UINT_PTR TID_LEARNING_NEXT = 106;
  // The game manager's bound on a turn waiting for an engine's "readyok".
  static constexpr UINT_PTR TID_ENGINE_READY = 107;
  static constexpr std::chrono::milliseconds kDefaultLearningGap{3000};

  // Frame interface: the root directory from the program's path, then the
  // window (BaseFrame). OnTerminate lets go of every GPU object before the
  // device goes.
  bool OnInitialize() override;
  void OnTerminate() override;

  // Window events: each passes on to its On_ handler.
  std::int64_t OnCreate() override;
  std::int64_t OnSize(int& type) override;
  std::int64_t OnTimer(UINT_PTR id) override;
  std::int64_t OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  std::int64_t OnCommand(std::uint16_t id, std::uint16_t code, HWND control) override;
  std::int64_t OnClose() override;

  // Layer 0 takes the client size; the toolbar's right edge follows it.
  void On_Size();
  // Clocks, start-up load, auto-save, engine-line drain, learning gap; then
  // the toolkit's own timers.
  std::int64_t On_Timer(UINT_PTR id);
  // Pelmora's private messages (Msg_ ids and Msg_EngineAnswer).
  std::int64_t On_UserMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Menu commands (MID_ ids); ids without a case are ignored.
  std::int64_t On_Command(std::uint16_t id, std::uint16_t code, HWND control);
  // Breaks the game, then writes sysdata.dat and windata.dat. 0 lets the
  // window close; -1 (abort in either save) keeps it open.
  int OnCloseRequest();
  // The window text: title, version and the mode and step hints.
  void UpdateTitle();
  // The title UpdateTitle would set now.
  static std::wstring TitleText();

  // What the close request and the start-up call to write and read
  // sysdata.dat and windata.dat: SaveSysData/SaveWinData and LoadWinData/
  // LoadSysData unless a test puts others (empty: nothing is done). A writer
  // gives 1 written, 0 ignored, -1 abort.
  using SettingsSaver = std::function<int()>;
  using SettingsLoader = std::function<void()>;
  void SetSettingsSavers(SettingsSaver sysData, SettingsSaver winData);
  void SetSettingsLoaders(SettingsLoader winData, SettingsLoader sysData);

  // The settings files in the root directory (OVV_MainFrame_Settings.cpp).
  // A failed write asks Abort / Retry / Ignore ("エラー") and leaves the old
  // file as it was: 1 written, 0 ignore, -1 abort.
  int SaveSysData();
  int SaveWinData();
  // A missing, oversized or unreadable file changes nothing; a damaged one
  // applies every record that reads whole before the damage, and is kept
  // as "<file>.bad" before the close replaces it; an unreadable one is
  // never replaced (each said in a debug line). sysdata.dat applies its
  // other records and registers every engine it names, brings the
  // toolbar's enabled state up to date, and then probes each engine (up to
  // 10 s each); a windata.dat that was read ends with the title of the
  // current mode.
  void LoadSysData();
  void LoadWinData();
  // The records of one settings file in the root directory that read whole
  // (all of them, or those before the damage), with the file's fate at
  // close decided and any damage said in a debug line.
  std::vector<std::shared_ptr<VTR::Core::zzz::Tag>> ReadSettingsTags(const wchar_t* fileName, SettingsFileFate& fate);
  // The files' texts as the writers write them.
  std::string SysDataText();
  std::string WinDataText();
  // Applies one top-level tag of either file; other names are ignored. An
  // engine path is registered, not yet checked.
  void LoadSysDataTag(const VTR::Core::zzz::Tag& tag);
  void LoadWinDataTag(VTR::Core::zzz::Tag& tag);
  // The "Menu" tag of item and of every entry below it, appended to parent;
  // the item's own tag.
  static std::shared_ptr<VTR::Core::zzz::Tag> SaveMenuTag(const std::shared_ptr<VTR::GUC::ActiveMenu>& item,
                                                          VTR::Core::zzz::Tag& parent);
  // Applies one level of "Menu" tags, from its first, to the toolbar's
  // entries (or to root's), found by user id anywhere in the tree.
  void LoadMenuTag(const std::shared_ptr<VTR::Core::zzz::Tag>& first);
  static void LoadMenuTag(VTR::GUC::ActiveMenu& root, const std::shared_ptr<VTR::Core::zzz::Tag>& first);
  // How the settings files are written (tests fail it); empty: replaced
  // through a checked temporary file.
  using SettingsFileWriter = std::function<bool(const std::wstring& path, const std::string& text)>;
  void SetSettingsFileWriter(SettingsFileWriter writer);

  // The owner of sysdata.dat's learning keys (the learning form). Values the
  // file gave before it was installed are handed to it; null takes the
  // values back into the frame's own holder.
  void SetLearningKeys(std::shared_ptr<LearningKeys_i> keys);
  // The installed owner, or the holder while there is none.
  LearningKeys_i& GetLearningKeys();

  // Sub windows: name "SubWindow1".."SubWindow8", or empty for the next free
  // number; empty when none is left or the name is refused.
  std::shared_ptr<ChildFrame> AddSubWindow(const std::string& name);
  // Forgets the sub window with that window, its views back in the main frame.
  bool DelSubWindow(HWND hwnd);
  // Moves the view to the frame named in the record.
  bool ChangeSubWindow(const ChangeSubWindowParam& param);
  // The frame with that UserID ("MainFrame" or "SubWindowN"); null if none.
  BaseFrame* FindFrame(const std::string& name);

  // The toolbar item with that command id gets or loses its check mark.
  void CheckMenu(UINT id, bool check);
  // Board size 0 large, 1 middle, 2 small.
  void SetBoardSize(int mode);
  // Record steps of the toolbar.
  void SelectPrevRecord();
  void SelectNextRecord();
  // A clock tick of the side whose timer fired.
  void ClockTick(UINT_PTR id);

  // The hub for a window that is not the frame's own (a test's, or the loop
  // of a program without a window): the frame's private messages go to
  // On_UserMessage, and its own timers (clocks, start-up load, auto-save,
  // drain, learning gap) are served as On_Timer serves them. True when msg
  // was one of them. GUI thread.
  bool HandleGameMessage(UINT msg, WPARAM wParam, LPARAM lParam);

  // The debug view's side of the engine-line drain (timer 105); without
  // one the lines are still taken from the engines' queues.
  void SetEngineLineSink(std::shared_ptr<EngineLineSink_i> sink);
  // Msg_SetupScore's scores in pawns: the static score to both players
  // (negated for the second), the search score only when it is the score
  // of the engine that has just searched (engine mask 3, or the engine
  // side to move).
  static void SetScores(float search, float stat);
  // Where a record step goes from index of count moves: the positions of
  // the person's turn, one move while editing or between two engines or
  // none, nowhere in a learning game; clamped to 0..count.
  static std::uint64_t RecordStepIndex(bool forward, int mode, int mask, std::uint64_t index, std::uint64_t count);

  // Starts a game (mask as Msg_BattleStart, 4 a learning game) from a start
  // kind, with every score shown back at 0. A start whose engine did not get
  // ready is shown ("エラー"); false then.
  bool BattleStart(int mask, int kind);
  // Breaks the game. Ending the learning loop writes the sets it learned.
  void BattleBreak();
  // Grid mode on the program's own engine: kind 0 master, 1 server, 2
  // client. False when the engine does not start.
  bool StartGridMode(int kind);
  // The finish handler; winner 0 first player, 1 second player, 2 none.
  // A learning game is learned from, saved when asked and followed by the
  // next one once the gap has passed; any other game is broken and its
  // result shown.
  void BattleFinish(WPARAM winner);
  // The learning update after a learning game: counts it, and learns into
  // the learning sides' sets unless it was a draw.
  void LearnFromFinishedGame(WPARAM result);
  // The evaluation set a side learns into: that of the AI set chosen for
  // the side; empty when there is none.
  std::shared_ptr<OV::EvaluationParam3> GetLearningParameterSet(int side);
  // Learns from a record file the person chooses, as a game won by the side
  // of its last move. A file that does not load is shown and learns nothing.
  void LearningLoad();

  // Saves the modified current sets (evaluation, search, AI), except during
  // a learning game, which keeps the files the engines read unchanged.
  void AutoSaveParameters();

  // The least time from the end of one learning game to the start of the
  // next.
  void SetLearningGap(std::chrono::milliseconds gap) { learningGap_ = gap; }
  std::chrono::milliseconds GetLearningGap() const { return learningGap_; }

  // The game side's reports, posted to the frame's window as its messages.
  HWND Window() const override { return GetHWnd(); }
  void RecordChanged() override;
  void TitleChanged() override;
  void ScoreChanged() override;
  void ScoreSetup() override;
  void RedrawAll() override;
  void GameFinished(int winner) override;
  void EngineAnswerWaiting() override;
  void EngineFailed(const std::wstring& text) override;

  // The frame's parts, in the order they are made. Each view stays empty
  // until it exists; every handler checks.
  VTR::Core::IdPool subWindowNumbers{1, 8, 8};
  std::vector<std::shared_ptr<ChildFrame>> subWindows;
  std::shared_ptr<Toolbar> toolbar;
  std::shared_ptr<GameViewer> gameViewer;
  std::shared_ptr<EditViewer> commentViewer;
  std::shared_ptr<EditViewer> debugViewer;
  std::shared_ptr<RecordViewer> recordViewer;
  std::shared_ptr<ValueViewer> valueViewer;
  std::shared_ptr<EvaluationValuesEditor> evaluationEditor;
  std::shared_ptr<SearchEditWindow> searchEditor;
  std::shared_ptr<LearningSettingForm> learningForm;
  std::shared_ptr<AIParameterWindow> aiEditor;
  std::shared_ptr<NewDialog> newGameDialog;
  std::shared_ptr<VTR::DX::SpriteDrawManager> spriteManager;
  std::shared_ptr<ImageStore> imageStore;

 private:
  // The gap after a learning game is over: the next game, if the loop still
  // runs.
  void OnLearningGapOver();
  // Timer 103: show, settings back, the drain timer, the AI lists.
  void StartupLoad();

  // The hub's own parts (OVV_MainFrame_Hub.cpp).
  bool HandleFrameTimer(UINT_PTR id);
  // Timer 105: the engines' new lines into the debug view; how many.
  std::size_t DrainEngineLines();
  // Sends Msg_SelectRecordIdx with the record step's index.
  void StepRecord(bool forward);
  // What the hub asks of the views, toolbar and dialogs; each does nothing
  // while its target is not there.
  void UpdateMenuState();
  void UpdateRecordList();
  void SelectRecordRow(std::uint64_t index);
  void RefreshLearningChoices();
  // The learning form as the learning games' choices and the owner of
  // sysdata.dat's learning keys; undone before the form goes.
  void InstallLearningForm();
  void UninstallLearningForm();
  void RefreshNewGameEngines();
  void RedrawViewLayer();
  void RedrawValueView();
  void RedrawGameView();
  void LayOutGameView();
  void ShowBoardSize(int mode);
  void ShowNewGameDialog();
  void OpenEngineSetup();
  void FlipViewVisibility(UINT id);
  // The view with that UserID in this frame or a sub window; null if none.
  std::shared_ptr<BasicWindow> FindView(const std::string& userId) const;
  // The toolbar as the menu the settings address; null while there is none.
  std::shared_ptr<VTR::GUC::ActiveMenu> ToolbarMenu() const;
  // Writes one settings file, asking after each failure; as SaveSysData.
  // Its fate decides first whether it is written and what is kept.
  int SaveSettingsFile(const wchar_t* fileName, const std::string& text, SettingsFileFate& fate);

  std::atomic<HWND> target_{nullptr};
  // A score redraw is posted and not yet handled: an engine's info lines
  // come faster than the window draws, and one redraw shows the newest.
  std::atomic<bool> scoreRedrawPosted_{false};
  std::chrono::milliseconds learningGap_ = kDefaultLearningGap;
  SettingsSaver saveSysData_, saveWinData_;
  SettingsLoader loadWinData_, loadSysData_;
  SettingsFileWriter settingsFileWriter_;
  SettingsFileFate sysDataFate_ = SettingsFileFate::kReplace;
  SettingsFileFate winDataFate_ = SettingsFileFate::kReplace;
  // A close request went ahead: the files are written and the window goes.
  bool closing_ = false;
  LearningKeysHolder learningKeysHolder_;
  std::shared_ptr<LearningKeys_i> learningKeys_;
  std::shared_ptr<EngineLineSink_i> engineLineSink_;
  HeapTrimAfterBurst heapTrim_;
};

// Where a learning record of that local time goes: root +
// "log/learning/YYYYMMDD/hhmmss.ovr", every field zero-padded.
std::wstring LearningRecordPath(const std::wstring& root, const std::tm& local);

}  // namespace OVV
