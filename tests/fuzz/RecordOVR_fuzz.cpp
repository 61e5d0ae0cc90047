// Feeds arbitrary text to the OVR reader; whatever it accepts must be
// written and read back to the same start and moves.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui/record/OVV_RecordIO_OVR.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  OVV::RecordIO_OVR reader(0);
  OV::RecordData record{OV::Position(0)};
  if (!reader.LoadFromText(text, record)) return 0;
  OVV::RecordIO_OVR writer(0);
  writer.startSide = reader.startSide;
  const std::string written = writer.SaveToText(record);
  OVV::RecordIO_OVR again(0);
  OV::RecordData back;
  if (!again.LoadFromText(written, back) || back.MoveCount() != record.MoveCount() ||
      !(back.PositionAt(0) == record.PositionAt(0)))
    std::abort();
  for (size_t i = 0; i < record.MoveCount(); ++i)
    if (!(back.MoveAt(i).move == record.MoveAt(i).move)) std::abort();
  return 0;
}
