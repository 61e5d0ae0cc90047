#include "gui/frame/OVV_MessageId.h"

namespace OVV {

void ParseMessageIdText(MessageIdTable& table) {
  UINT commas = 0;
  for (const char c : kMessageIdText) commas += c == ',' ? 1u : 0u;
  table.count = commas + 1;
  for (const char*& p : table.name) p = "";

  std::size_t out = 0;
  UINT slot = 0;
  bool nameStarted = false;
  for (const char* p = kMessageIdText; *p != '\0'; ++p) {
    const char c = *p;
    if (c == ' ') continue;
    if (c == '=') {
      // " = WIN::kID_VTR_USER" is no part of the name.
      while (p[1] != '\0' && p[1] != ',') ++p;
      continue;
    }
    if (c == ',') {
      table.names[out++] = '\0';
      ++slot;
      nameStarted = false;
      continue;
    }
    if (!nameStarted && slot < kMessageIdCount) table.name[slot] = table.names + out;
    nameStarted = true;
    table.names[out++] = c;
  }
  table.names[out] = '\0';
}

const char* GetMessageIdName(UINT id) {
  // Built in place: the pointers point into the table's own buffer.
  struct BuiltTable : MessageIdTable {
    BuiltTable() : MessageIdTable{} { ParseMessageIdText(*this); }
  };
  static const BuiltTable table;
  // Ids outside the enumeration have no name (and no slot to read).
  if (id < kID_VTR_USER || id >= kID_VTR_USER + table.count || id >= kMessageIdEnd) return "";
  return table.name[table.count + id - kMessageIdEnd];
}

}  // namespace OVV
