#include "gui/frame/OVV_BaseFrame.h"

#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"

namespace OVV {

BaseFrame::BaseFrame(std::shared_ptr<VTR::DX::Graphics> graphics) : FrameEvent(std::move(graphics), nullptr) {}

BaseFrame::~BaseFrame() = default;

bool BaseFrame::OnInitialize() { return false; }

std::int64_t BaseFrame::OnCreate() { return FrameEvent::OnCreate(); }

std::int64_t BaseFrame::OnUserMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return FrameEvent::OnUserMessage(hwnd, message, wParam, lParam);
}

bool BaseFrame::CreateFrameWindow(HWND, VTR::Core::Point2<int>, VTR::Core::Point2<int>) { return false; }

bool BaseFrame::AttachView(const std::shared_ptr<BasicWindow>&) { return false; }

bool BaseFrame::DetachView(const std::shared_ptr<BasicWindow>&) { return false; }

std::shared_ptr<VTR::DX::FontDrawManager> BaseFrame::GetSharedFont() { return nullptr; }

void BaseFrame::ReleaseSharedFont() {}

}  // namespace OVV
