#pragma once
// Game record files: the reader/writer interface shared by the OVR and KI2
// formats, and the two functions that pick the format by extension.

#include <cstddef>
#include <cstdint>
#include <string>

#include "shogi/OV_GameRecord.h"

namespace OVV {

// What a record file may carry besides the moves: the event and the
// players' names (KI2 headers). Names are wide text (UTF-16 units).
struct RecordHeader {
  std::string event;
  std::wstring names[2] = {L"先手", L"後手"};
};

// Why a record file was not read or written, for the person who chose it.
struct RecordFileError {
  enum Kind {
    kNone,
    kUnknownFormat,  // the extension is neither "ovr" nor "ki2"
    kUnreadable,     // the file cannot be opened or read
    kUnwritable,     // the file cannot be written (cause says why)
    kEmpty,          // the file holds nothing
    kNotRecord,      // nothing in it is a record
    kDamaged,        // a record, broken at line
    kIllegalMove,    // move number moveNumber, written text, cannot be played
    kUnknownStart,   // a start (手合割 text) this reader cannot set up
  };
  Kind kind = kNone;
  int cause = 0;               // kUnwritable: the system's errno, 0 when not known
  std::size_t line = 0;        // kDamaged: 1-based line of the file
  std::size_t moveNumber = 0;  // kIllegalMove: 1-based
  std::wstring text;           // kIllegalMove: the move; kUnknownStart: the start's name
};

// The message telling the person that path was not read, and why.
std::wstring RecordLoadErrorText(const std::wstring& path, const RecordFileError& error);
// The message telling the person that path was not written, and why.
std::wstring RecordSaveErrorText(const std::wstring& path, const RecordFileError& error);

// One record format. Objects live on the caller's stack for one call.
class RecordIO {
 public:
  // option: text encoding of the KI2 format (0 UTF-8, 2 Shift_JIS).
  explicit RecordIO(uint64_t option) : option(option) {}

  // Reads the file into data; false on failure.
  virtual bool Load(const std::wstring& path, OV::RecordData& data) = 0;
  // Writes data to the file; false on failure.
  virtual bool Save(const std::wstring& path, const OV::RecordData& data, uint64_t encoding) = 0;

  uint64_t option;
  // Side to move at the start (0, 1), or -1 when unknown. Save reads
  // it for records without moves; Load sets it when the file says.
  int startSide = -1;
  // Header fields: Save writes them, Load fills those the file holds.
  RecordHeader header;
  // Why the last Load or Save failed.
  RecordFileError error;

 protected:
  ~RecordIO() = default;
};

// Saves the record; the format follows the extension ("ki2" or "ovr", in
// any case). KI2 is written in Shift_JIS. header gives the KI2 header
// fields (defaults when null); on failure error (when given) says why.
bool SaveRecordFile(const OV::GameRecord& record, const std::wstring& path, const RecordHeader* header = nullptr,
                    RecordFileError* error = nullptr);

// Loads the file into the record. On failure the record's moves and
// positions stay as they were and error (when given) says why; the changed
// flag is set either way, unless the extension names no format. On success
// the side to move at the start follows the file and the replay index is
// kept inside the new move list. header, when given, receives the header
// fields the file holds.
bool LoadRecordFile(OV::GameRecord& record, const std::wstring& path, RecordHeader* header = nullptr,
                    RecordFileError* error = nullptr);

// Text after the last "." of the path, or empty when there is none.
std::wstring RecordFileExtension(const std::wstring& path);

namespace zzz_ {
// Whole-file reads and writes. Writing goes through a temporary file that
// replaces the old one only once it is whole; it creates missing folders
// when asked and reports any short write or close error.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);
// A failed write says why in error.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes, bool createFolders, RecordFileError& error);
}  // namespace zzz_

}  // namespace OVV
