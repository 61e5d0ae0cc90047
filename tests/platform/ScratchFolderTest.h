// A fresh folder per test under /tmp, removed afterwards, with its paths in
// both forms (W: the program's UTF-16, N: native) and plain stdio to write
// and read its files behind the back of the code under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/kernel.h"

namespace pel_test {

class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pel_scratch_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ASSERT_FALSE(ec) << "cannot remove " << dir_ << ": " << ec.message();
  }
  std::wstring W(const std::string& rel) const { return pel::PathFromNative((dir_ + "/" + rel).c_str()); }
  std::string N(const std::string& rel) const { return dir_ + "/" + rel; }
  void WriteNative(const std::string& rel, const std::string& bytes) {
    FILE* f = std::fopen(N(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // The file's bytes, or "<missing>".
  std::string ReadNative(const std::string& rel) {
    FILE* f = std::fopen(N(rel).c_str(), "rb");
    if (f == nullptr) return "<missing>";
    std::string s;
    int c;
    while ((c = std::getc(f)) != EOF) s += static_cast<char>(c);
    std::fclose(f);
    return s;
  }
  std::string dir_;
};

}  // namespace pel_test
