#pragma once
// OVR game records: Tag text holding the start board ("Layout") and one
// "Hand" tag per move.

#include <string>

#include "gui/record/OVV_RecordIO.h"

namespace OVV {

class RecordIO_OVR : public RecordIO {
 public:
  explicit RecordIO_OVR(uint64_t option) : RecordIO(option) {}

  bool Load(const std::wstring& path, OV::RecordData& data) override;
  // The encoding is not used: the text is ASCII.
  bool Save(const std::wstring& path, const OV::RecordData& data, uint64_t encoding) override;

  // The same on text in memory.
  bool LoadFromText(const std::string& text, OV::RecordData& data);
  std::string SaveToText(const OV::RecordData& data) const;
};

}  // namespace OVV
