// The settings files sysdata.dat and windata.dat.
#include "gui/frame/OVV_MainFrame.h"

namespace OVV {

void MainFrame::SetLearningKeys(std::shared_ptr<LearningKeys_i> keys) {
  if (keys) {
    learningKeysHolder_.HandOver(*keys);
  } else if (learningKeys_) {
    // The leaving owner's values stay, so a later save still writes them.
    learningKeysHolder_.SetAppendValue(learningKeys_->GetAppendValue());
    learningKeysHolder_.SetMultiplyValue(learningKeys_->GetMultiplyValue());
    learningKeysHolder_.SetDecayValue(learningKeys_->GetDecayValue());
    learningKeysHolder_.SetSaveRecordCheck(learningKeys_->IsSaveRecordChecked());
  }
  learningKeys_ = std::move(keys);
}

LearningKeys_i& MainFrame::GetLearningKeys() {
  if (learningKeys_) return *learningKeys_;
  return learningKeysHolder_;
}

}  // namespace OVV
