// What the record file tests share: text in Shift_JIS, whole files read and
// written as bytes, the checked-in records, and a folder of its own for each
// test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/VTR_Core_Encoding.h"

namespace recordtest {

inline std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(VTR::Core::EncodeText(VTR::Core::TextCode::ShiftJis, VTR::Core::Utf8ToWide(utf8), out));
  return out;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The checked-in records (tests/data/records).
inline std::filesystem::path RecordData(const std::string& name) {
  return std::filesystem::path(PEL_TEST_DATA_DIR) / "records" / name;
}

// A folder of its own for each test, removed afterwards.
class RecordFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("pel_" + std::string(info->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::wstring Path(const std::string& name) const { return (dir_ / name).wstring(); }
  std::filesystem::path dir_;
};

}  // namespace recordtest
