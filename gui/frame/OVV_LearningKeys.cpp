/*
 * Stores the learning values with a flag for each, so that a later owner can be given just those
 * that were set.
 */
#include "gui/frame/OVV_LearningKeys.h"

namespace OVV {

void LearningKeysHolder::SetAppendValue(double value) {
  append_ = value;
  appendSet_ = true;
}

void LearningKeysHolder::SetMultiplyValue(double value) {
  multiply_ = value;
  multiplySet_ = true;
}

void LearningKeysHolder::SetDecayValue(double value) {
  decay_ = value;
  decaySet_ = true;
}

void LearningKeysHolder::SetSaveRecordCheck(bool checked) {
  saveRecord_ = checked;
  saveRecordSet_ = true;
}

// A value set to its initial number still counts as set; for the others the owner keeps its own.
void LearningKeysHolder::HandOver(LearningKeys_i& owner) const {
  if (appendSet_) owner.SetAppendValue(append_);
  if (multiplySet_) owner.SetMultiplyValue(multiply_);
  if (decaySet_) owner.SetDecayValue(decay_);
  if (saveRecordSet_) owner.SetSaveRecordCheck(saveRecord_);
}

}  // namespace OVV
