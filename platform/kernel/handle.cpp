#include "platform/kernel/handle.h"

#include "platform/kernel.h"
#include "platform/testing.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace pel {

KernelObject::~KernelObject() = default;

namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Values step by 4 from 0x1000, as Windows handles do; never reused.
  std::uintptr_t next = 0x1000;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every static destructor
  return *table;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  const std::uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == t.objects.end()) return {};
  return it->second;
}

std::size_t OpenHandleCount() {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.objects.size();
}

}  // namespace pel

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<pel::KernelObject> object;
  {
    pel::Table& t = pel::TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    t.objects.erase(it);
  }
  // The object goes (and its descriptor closes) outside the table lock,
  // unless a call on another thread still holds it.
  object.reset();
  return TRUE;
}
