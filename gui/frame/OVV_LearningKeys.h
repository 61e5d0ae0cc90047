// The learning values that sysdata.dat carries ("LearningAppend",
// "LearningMultiply", "LearningDecay", "kwLearningSaveRecord"). The learning
// form owns them; until a form is installed a holder keeps what the file
// said, so that a run writes them back unchanged.
#pragma once

#include <memory>

namespace OVV {

class LearningKeys_i {
 public:
  virtual ~LearningKeys_i() = default;
  // The add value A, the multiply value M and the decay.
  virtual double GetAppendValue() const = 0;
  virtual double GetMultiplyValue() const = 0;
  virtual double GetDecayValue() const = 0;
  // Whether each learning game's record is stored.
  virtual bool IsSaveRecordChecked() const = 0;
  // Set with notification: whoever follows the values hears of the change.
  // Values read from the file are finite; the owner may clamp them.
  virtual void SetAppendValue(double value) = 0;
  virtual void SetMultiplyValue(double value) = 0;
  virtual void SetDecayValue(double value) = 0;
  virtual void SetSaveRecordCheck(bool checked) = 0;
};

// Keeps the four values while no form owns them. Starts at the form's own
// initial values; remembers which ones were set, so that a form installed
// later receives exactly what the file held.
class LearningKeysHolder : public LearningKeys_i {
 public:
  static constexpr double kInitialAppend = 0.3;
  static constexpr double kInitialMultiply = 1.2;
  static constexpr double kInitialDecay = 0.95;
  static constexpr bool kInitialSaveRecord = true;

  double GetAppendValue() const override { return append_; }
  double GetMultiplyValue() const override { return multiply_; }
  double GetDecayValue() const override { return decay_; }
  bool IsSaveRecordChecked() const override { return saveRecord_; }
  void SetAppendValue(double value) override;
  void SetMultiplyValue(double value) override;
  void SetDecayValue(double value) override;
  void SetSaveRecordCheck(bool checked) override;

  // Gives the values that were set to the new owner.
  void HandOver(LearningKeys_i& owner) const;

 private:
  double append_ = kInitialAppend;
  double multiply_ = kInitialMultiply;
  double decay_ = kInitialDecay;
  bool saveRecord_ = kInitialSaveRecord;
  bool appendSet_ = false, multiplySet_ = false, decaySet_ = false, saveRecordSet_ = false;
};

}  // namespace OVV
