// The parameter editors' test frame: a GUC frame on an off-screen window,
// recording the private messages that reach it (with their parameters), over
// a scratch root whose engine folders the editors' list managers read and
// write. Every list manager starts and ends with no set and none current.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "guc/VTR_GUC_Frame.h"
#include "guc/VTR_GUC_Layer.h"
#include "platform/user.h"
#include "tests/guc/support/FrameTestSupport.h"

namespace VTR::GUC {
class ActiveSelector;
class CaptionNumBox;
}  // namespace VTR::GUC

namespace editorwin {

class RecordingFrame : public VTR::GUC::FrameEvent {
 public:
  using FrameEvent::FrameEvent;
  std::int64_t WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Received> received;
  int Count(UINT message) const;
};

class EditorTest : public frametest::FrameTestBase {
 protected:
  static constexpr int kWidth = 900;
  static constexpr int kHeight = 800;

  void SetUp() override;
  void TearDown() override;
  HWND Hwnd() const override { return frame_->GetHwnd(); }

  // Where views go: layer 0's main area.
  VTR::GUC::ComponentPtr ViewArea() const;
  std::filesystem::path Folder(const char* kind) const { return root_ / "engine" / kind; }

  // Types text into the box as a person would: the whole text selected,
  // then one character at a time.
  static void Type(const std::shared_ptr<VTR::GUC::CaptionNumBox>& box, const std::wstring& text);
  // The selector's list reports a pick of entry index.
  static void Choose(const std::shared_ptr<VTR::GUC::ActiveSelector>& selector, int index);

  std::shared_ptr<RecordingFrame> frame_;
  std::filesystem::path root_;
};

}  // namespace editorwin
