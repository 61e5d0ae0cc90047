// The editing interface of the text controls: the frame sends characters
// only to a focused EditBase, and the focus change blinks its caret.
#pragma once

#include "core/VTR_Core_BaseObject.h"

namespace VTR::GUC {

class EditBase : public Core::BaseObject {
 public:
  virtual ~EditBase() = default;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
  virtual void DeleteSelection() = 0;
  virtual void Cut() {
    Copy();
    DeleteSelection();
  }
};

}  // namespace VTR::GUC
