// Feeds arbitrary bytes to the KI2 reader; whatever it accepts must be
// written and read back to the same moves.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui/record/OVV_RecordIO_KI2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  OVV::RecordIO_KI2 reader(0);
  OV::RecordData record;
  if (!reader.LoadFromBytes(bytes, record)) return 0;
  for (uint64_t encoding : {uint64_t{0}, uint64_t{2}}) {
    OVV::RecordIO_KI2 writer(encoding);
    writer.header = OVV::RecordHeader{};
    std::string text;
    if (!writer.SaveToBytes(record, text)) continue;
    OVV::RecordIO_KI2 again(0);
    OV::RecordData back;
    if (!again.LoadFromBytes(text, back) || back.MoveCount() != record.MoveCount()) std::abort();
    for (size_t i = 0; i < record.MoveCount(); ++i)
      if (!(back.MoveAt(i).move == record.MoveAt(i).move)) std::abort();
  }
  return 0;
}
