// Pelmora's private window messages (Msg_...) and menu commands (MID_...):
// one enumeration, consecutive from kID_VTR_USER. The enumeration and its
// text are both made from the one list below, so they cannot disagree.
#pragma once

#include "platform/win32_types.h"

namespace OVV {

inline constexpr UINT kID_VTR_USER = 43008;

// FIRST names the id that takes kID_VTR_USER, NEXT every later one.
#define OVV_MESSAGE_ID_LIST(FIRST, NEXT)    \
  FIRST(Msg_UpdateRecord)                   \
  NEXT(Msg_UpdateTitle)                     \
  NEXT(Msg_UpdateParam)                     \
  NEXT(Msg_UpdateEngineList)                \
  NEXT(Msg_UpdateScore)                     \
  NEXT(Msg_SetupScore)                      \
  NEXT(Msg_RedrawAllWindow)                 \
  NEXT(Msg_SelectRecordIdx)                 \
  NEXT(Msg_BattleStart)                     \
  NEXT(Msg_BattleBreak)                     \
  NEXT(Msg_BattleFinish)                    \
  NEXT(Msg_ShowHandList)                    \
  NEXT(Msg_CheckMenu)                       \
  NEXT(Msg_DelSubWindow)                    \
  NEXT(Msg_ChangeSubWindow)                 \
  NEXT(Msg_LearningStart)                   \
  NEXT(Msg_LearningStop)                    \
  NEXT(Msg_LearningLoad)                    \
  NEXT(MID_MenuFrame)                       \
  NEXT(MID_MenuFile)                        \
  NEXT(MID_SaveRecord)                      \
  NEXT(MID_LoadRecord)                      \
  NEXT(MID_Battle)                          \
  NEXT(MID_BattleStart)                     \
  NEXT(MID_GridMode)                        \
  NEXT(MID_GridClient)                      \
  NEXT(MID_GridServer)                      \
  NEXT(MID_GridMaster)                      \
  NEXT(MID_BattleBreak)                     \
  NEXT(MID_CtrlTop)                         \
  NEXT(MID_CtrlPrev)                        \
  NEXT(MID_CtrlNext)                        \
  NEXT(MID_CtrlEnd)                         \
  NEXT(MID_Setup)                           \
  NEXT(MID_Engine)                          \
  NEXT(MID_View)                            \
  NEXT(MID_View_Window)                     \
  NEXT(MID_View_Window_Record)              \
  NEXT(MID_View_Window_Values)              \
  NEXT(MID_View_Window_Comment)             \
  NEXT(MID_View_Window_Debug)               \
  NEXT(MID_View_Window_Evaluate)            \
  NEXT(MID_View_Window_Search)              \
  NEXT(MID_View_Window_Learning)            \
  NEXT(MID_BoardSize)                       \
  NEXT(MID_BoardSize_Form)                  \
  NEXT(MID_BoardSize_Large)                 \
  NEXT(MID_BoardSize_Middle)                \
  NEXT(MID_BoardSize_Small)                 \
  NEXT(MID_ViewSupport)                     \
  NEXT(MID_ViewSupport_ShowMoveTarget)      \
  NEXT(MID_ViewSupport_ShowHit_SelfToEnemy) \
  NEXT(MID_ViewSupport_ShowHit_EnemyToSelf) \
  NEXT(MID_ColorSetup)                      \
  NEXT(MID_Color_Setup_Form)                \
  NEXT(MID_Window_Locate)                   \
  NEXT(MID_Window_Locate_Add)               \
  NEXT(MID_Window_Locate_Del)               \
  NEXT(MID_Window_Locate_________)          \
  NEXT(MID_Window_Locate_Default)           \
  NEXT(MID_Window_Locate_Reserve0)          \
  NEXT(MID_Window_Locate_Reserve1)          \
  NEXT(MID_Window_Locate_Reserve2)          \
  NEXT(MID_Window_Locate_Reserve3)          \
  NEXT(MID_Window_Locate_Reserve4)          \
  NEXT(MID_Window_Locate_Reserve5)          \
  NEXT(MID_Window_Locate_Reserve6)          \
  NEXT(MID_Window_Locate_Reserve7)          \
  NEXT(MID_Window_Locate_Reserve8)          \
  NEXT(MID_Window_Locate_Reserve9)          \
  NEXT(MID_Window_AddSubWindow)             \
  NEXT(MID_WinMoveMenu)                     \
  NEXT(MID_ChangeWin_MainFrame)             \
  NEXT(MID_ChangeWin_SubWindow1)            \
  NEXT(MID_ChangeWin_SubWindow2)            \
  NEXT(MID_ChangeWin_SubWindow3)            \
  NEXT(MID_ChangeWin_SubWindow4)            \
  NEXT(MID_ChangeWin_SubWindow5)            \
  NEXT(MID_ChangeWin_SubWindow6)            \
  NEXT(MID_ChangeWin_SubWindow7)            \
  NEXT(MID_ChangeWin_SubWindow8)

#define OVV_ID_ENUM_FIRST(name) name = kID_VTR_USER,
#define OVV_ID_ENUM_NEXT(name) name,
enum MessageId : UINT { OVV_MESSAGE_ID_LIST(OVV_ID_ENUM_FIRST, OVV_ID_ENUM_NEXT) kMessageIdEnd };
#undef OVV_ID_ENUM_FIRST
#undef OVV_ID_ENUM_NEXT

// The enumeration as its source text: "Msg_UpdateRecord = WIN::kID_VTR_USER ,
// Msg_UpdateTitle , ... , MID_ChangeWin_SubWindow8".
#define OVV_ID_TEXT_FIRST(name) #name " = WIN::kID_VTR_USER"
#define OVV_ID_TEXT_NEXT(name) " , " #name
inline constexpr char kMessageIdText[] = OVV_MESSAGE_ID_LIST(OVV_ID_TEXT_FIRST, OVV_ID_TEXT_NEXT);
#undef OVV_ID_TEXT_FIRST
#undef OVV_ID_TEXT_NEXT

inline constexpr UINT kMessageIdCount = kMessageIdEnd - kID_VTR_USER;

static_assert(Msg_UpdateScore == 43012 && Msg_BattleFinish == 43018 && Msg_LearningLoad == 43025);
static_assert(MID_MenuFrame == 43026 && MID_Window_Locate_________ == 43066 && MID_ChangeWin_SubWindow8 == 43088);
static_assert(kMessageIdCount == 81);

// The game manager's own message, outside the numbered range: engine
// answers wait in its queue for the GUI thread (wParam and lParam 0).
inline constexpr UINT Msg_EngineAnswer = 0x8100;

// The name of an id of the enumeration ("MID_View_Window_Record"); "" for
// any other id. The first call builds the name table, once per process.
const char* GetMessageIdName(UINT id);

// The name table made from the enumeration text: one buffer of
// NUL-terminated names and a pointer to each, in enumeration order.
struct MessageIdTable {
  char names[sizeof kMessageIdText];
  const char* name[kMessageIdCount];
  UINT count;
};
// Fills the table from the text: blanks dropped, "=" skips to the next comma,
// a comma ends a name.
void ParseMessageIdText(MessageIdTable& table);

}  // namespace OVV
