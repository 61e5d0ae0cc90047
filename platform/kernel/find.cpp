/*
 * Answers the Windows directory search calls by reading the whole folder at once. FindFirstFileW
 * builds a sorted snapshot in a Finder on the heap and returns its address as the HANDLE;
 * FindNextFileW steps through that snapshot and FindClose frees it, so later changes to the folder
 * do not show. These handles do not go through the table behind CloseHandle. PathIsDirectoryW and
 * FileIdentity are single stat calls, and the COM functions only keep a count under a lock.
 */
#include "platform/kernel/find.h"
#include "platform/crt.h"

#include "platform/kernel.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Finder {
  std::vector<WIN32_FIND_DATAW> entries;
  // Index of the entry the next call hands out; FindFirstFileW has already used 0.
  std::size_t next = 0;
};

// Judges by a round trip: a name whose bytes do not come back the same could not be opened by the
// wide name a caller gets.
bool ValidUtf8(const std::string& s) { return pel::Utf16ToUtf8(pel::Utf8ToUtf16(s)) == s; }

// The name must be shorter than MAX_PATH: copy() writes no terminator, so the zeroed struct has to
// supply it. Times stay zero.
WIN32_FIND_DATAW Entry(const std::wstring& name, const struct stat& st) {
  WIN32_FIND_DATAW d{};
  d.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  if (!name.empty() && name[0] == L'.' && name != L"." && name != L"..") d.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  const auto size = static_cast<unsigned long long>(st.st_size);
  // A size of 5 GiB (5368709120) becomes high 1 and low 1073741824.
  d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  name.copy(d.cFileName, name.size());
  return d;
}

// Ignores case first, then puts the shorter name first, and uses code units only to break ties, so
// "A", "a" and "B" come out in that order whatever readdir gave.
bool LessName(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
  const std::wstring x = a.cFileName, y = b.cFileName;
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto cx = std::towlower(static_cast<wint_t>(x[i])), cy = std::towlower(static_cast<wint_t>(y[i]));
    if (cx != cy) return cx < cy;
  }
  if (x.size() != y.size()) return x.size() < y.size();
  return x < y;
}

std::mutex gComLock;
int gComCount = 0;

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
  if (pattern == nullptr || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring folder = pattern;
  if (folder.empty() || folder.back() != L'*') {
    OutputDebugStringA("FindFirstFileW: only \"<folder>*\" patterns are supported\n");
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  folder.pop_back();
  // Folders come as the program builds them, with '\\' as well as '/'.
  std::string dir;
  if (!pel::PathToNative(folder.empty() ? L"./" : folder.c_str(), dir)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* f = new Finder;
  std::vector<WIN32_FIND_DATAW> named;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (!ValidUtf8(name)) {
      OutputDebugStringA("FindFirstFileW: a name that is not UTF-8 is skipped\n");
      continue;
    }
    const std::wstring wide = pel::Utf8ToUtf16(name);
    if (wide.size() >= MAX_PATH) {
      OutputDebugStringA("FindFirstFileW: a name too long for the listing is skipped\n");
      continue;
    }
    struct stat st {};
    const std::string full = dir + (dir.back() == '/' ? "" : "/") + name;
    // lstat catches a link whose target is gone, which is then listed as itself. An entry deleted
    // since readdir fails both and is left out.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    if (name == "." || name == "..")
      f->entries.push_back(Entry(wide, st));
    else
      named.push_back(Entry(wide, st));
  }
  closedir(d);
  // The dot entries are sorted apart because a name such as "-a" would otherwise come before ".".
  std::sort(f->entries.begin(), f->entries.end(), LessName);
  std::sort(named.begin(), named.end(), LessName);
  f->entries.insert(f->entries.end(), named.begin(), named.end());
  if (f->entries.empty()) {
    delete f;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = f->entries[f->next++];
  return static_cast<HANDLE>(f);
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
  auto* f = static_cast<Finder*>(find);
  if (f == nullptr || find == INVALID_HANDLE_VALUE || data == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->next >= f->entries.size()) {
    SetLastError(18L);  // ERROR_NO_MORE_FILES
    return FALSE;
  }
  *data = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (find == nullptr || find == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<Finder*>(find);
  return TRUE;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  if (path == nullptr) return FALSE;
  struct stat st {};
  std::string native;
  return pel::PathToNative(path, native) && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

HRESULT CoInitialize(LPVOID) {
  std::lock_guard<std::mutex> guard(gComLock);
  return gComCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  std::lock_guard<std::mutex> guard(gComLock);
  // A call without a matching CoInitialize leaves the count at 0.
  if (gComCount > 0) --gComCount;
}

namespace pel {

bool FileIdentity(LPCWSTR path, unsigned long long& device, unsigned long long& inode) {
  struct stat st {};
  std::string native;
  // On failure device and inode keep their old values. Callers need both, since an inode number is
  // unique only within its device.
  if (!PathToNative(path, native) || stat(native.c_str(), &st) != 0) return false;
  device = static_cast<unsigned long long>(st.st_dev);
  inode = static_cast<unsigned long long>(st.st_ino);
  return true;
}

int ComInitCount() {
  std::lock_guard<std::mutex> guard(gComLock);
  return gComCount;
}

}  // namespace pel
