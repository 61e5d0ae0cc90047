/*
 * Loads Linux shared libraries through the dl functions. The pointer from dlopen is itself the
 * module handle, so the symbol lookup and the release cast it straight back, with no table in
 * between.
 */
#include "platform/kernel/dynlib.h"

#include "platform/crt.h"
#include "platform/kernel.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

// Windows library names the code asks for, and their Linux sonames.
struct NameMap {
  const char* windows;
  const char* linux_;
};
constexpr NameMap kNames[] = {
    {"zlib.dll", "libz.so.1"},
    {"zlib1.dll", "libz.so.1"},
};

// Folds only ASCII A to Z, so the bytes of multi-byte UTF-8 characters stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (fileName == nullptr || fileName[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string name = pel::Utf16ToUtf8(fileName);
  const std::string lower = Lower(name);
  // Only a full match is replaced: "ZLIB.DLL" becomes "libz.so.1", while any other name keeps its
  // original case for dlopen.
  for (const NameMap& m : kNames) {
    if (lower == m.windows) {
      name = m.linux_;
      break;
    }
  }
  // RTLD_NOW makes unresolved symbols fail here, not at a later call.
  void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (module == nullptr || procName == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* p = ::dlsym(reinterpret_cast<void*>(module), procName);
  if (p == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(p);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return ::dlclose(reinterpret_cast<void*>(module)) == 0 ? TRUE : FALSE;
}
