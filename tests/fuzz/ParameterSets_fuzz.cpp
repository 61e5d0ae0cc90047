// Arbitrary bytes as a parameter set in Pelmora's folders, read as the
// parameter lists read them at start: the set loads whole or is refused
// with a reason, the person's file is never changed, and when nothing
// loaded the default set goes beside it under a free name and loads.
// The first byte picks the kind and whether the rest is the whole file or
// bytes laid over a valid record (so that the value checks are reached).
#include "gui/game/OVV_GameManager.h"
#include "gui/params/OVV_ParameterListManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Folder {
  std::string root;
  Folder() {
    // Memory-backed when it can be: every default written is flushed.
    char shm[] = "/dev/shm/pel_paramsets_fuzz_XXXXXX";
    char tmp[] = "/tmp/pel_paramsets_fuzz_XXXXXX";
    const char* made = mkdtemp(shm);
    if (made == nullptr) made = mkdtemp(tmp);
    root = made ? made : "/tmp";
    mkdir((root + "/engine").c_str(), 0700);
    for (const char* sub : {"/engine/aip", "/engine/eva", "/engine/sch"}) mkdir((root + sub).c_str(), 0700);
    OVV::GameManager::GetInstance()->SetRootDirectory(std::wstring(root.begin(), root.end()) + L"/");
  }
};

std::string ReadAll(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder folder;
  if (size == 0) return 0;
  const int kind = data[0] % 3;
  const bool overlay = (data[0] & 4) != 0;
  ++data;
  --size;

  std::shared_ptr<OVV::ParameterListManager> list;
  std::string record;
  const char* sub = "";
  const char* ext = "";
  if (kind == 0) {
    list = OVV::AIParamListManager::GetInstance();
    const OV::AI_Param rec;
    record.assign(reinterpret_cast<const char*>(&rec), sizeof rec);
    sub = "aip", ext = "ovai";
  } else if (kind == 1) {
    list = OVV::SearchParamListManager::GetInstance();
    const OV::SearchParamV2 rec;
    record.assign(reinterpret_cast<const char*>(&rec), sizeof rec);
    sub = "sch", ext = "ovsp";
  } else {
    list = OVV::EvaluationEditManager::GetInstance();
    const auto rec = OV::EvaluationParam3::Create();
    record.assign(reinterpret_cast<const char*>(rec.get()), sizeof *rec);
    sub = "eva", ext = "ovep";
  }
  std::string bytes;
  if (overlay && size >= 4) {
    // Four bytes of offset, then the bytes laid over the record there.
    std::uint32_t at;
    std::memcpy(&at, data, 4);
    bytes = record;
    const std::size_t from = at % record.size();
    const std::size_t n = std::min(size - 4, record.size() - from);
    std::memcpy(bytes.data() + from, data + 4, n);
  } else {
    bytes.assign(reinterpret_cast<const char*>(data), size);
  }
  const std::string dir = folder.root + "/engine/" + sub + "/";
  const std::string file = dir + "default." + ext;
  const std::string beside = dir + "default_2." + ext;
  WriteAll(file, bytes);
  std::remove(beside.c_str());

  list->Clear();
  const bool loaded = list->Load("default") != nullptr;
  // Loaded means exactly one record's bytes, each value as the file has it.
  if (loaded && bytes.size() != record.size()) __builtin_trap();
  if (!loaded) {
    if (list->GetLoadFailures().size() != 1) __builtin_trap();
    const OV::ParamFileStatus status = list->GetLoadFailures()[0].status;
    if (status.fault == OV::ParamFileFault::kNone) __builtin_trap();
    if (OVV::ParamFileProblemForPerson(status).empty()) __builtin_trap();
    // Nothing loaded: the default goes beside the person's file.
    const std::string name = list->UnusedDefaultName();
    if (name != "default_2") __builtin_trap();
    if (!list->Add(name)) __builtin_trap();
    if (!list->Load(name)) __builtin_trap();
    // The person's file is never written over, however it is asked.
    if (list->Add("default")) __builtin_trap();
  }
  if (ReadAll(file) != bytes) __builtin_trap();
  list->Clear();
  return 0;
}
