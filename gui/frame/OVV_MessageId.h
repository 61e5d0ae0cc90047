// Pelmora's private window messages, consecutive from kID_VTR_USER. The menu
// command ids (MID_...) follow them in the same enumeration.
#pragma once

#include "platform/win32_types.h"

namespace OVV {

inline constexpr UINT kID_VTR_USER = 43008;

enum MessageId : UINT {
  Msg_UpdateRecord = kID_VTR_USER,  // 43008
  Msg_UpdateTitle,                  // 43009
  Msg_UpdateParam,                  // 43010
  Msg_UpdateEngineList,             // 43011
  Msg_UpdateScore,                  // 43012
  Msg_SetupScore,                   // 43013
  Msg_RedrawAllWindow,              // 43014
  Msg_SelectRecordIdx,              // 43015
  Msg_BattleStart,                  // 43016
  Msg_BattleBreak,                  // 43017
  Msg_BattleFinish,                 // 43018
  Msg_ShowHandList,                 // 43019
  Msg_CheckMenu,                    // 43020
  Msg_DelSubWindow,                 // 43021
  Msg_ChangeSubWindow,              // 43022
  Msg_LearningStart,                // 43023
  Msg_LearningStop,                 // 43024
  Msg_LearningLoad,                 // 43025
};

// The game manager's own message, outside the numbered range: engine
// answers wait in its queue for the GUI thread (wParam and lParam 0).
inline constexpr UINT Msg_EngineAnswer = 0x8100;

static_assert(Msg_UpdateScore == 43012 && Msg_BattleFinish == 43018 && Msg_LearningLoad == 43025);

}  // namespace OVV
