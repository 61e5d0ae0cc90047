#include "gui/frame/OVV_BaseFrame.h"

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/views/OVV_BasicWindow.h"
#include "platform/kernel.h"

#include <algorithm>
#include <mutex>

namespace OVV {

namespace {

// Overlapped, not visible: the main window shows itself once it is built.
constexpr DWORD kFrameStyle = 0x00CF0000;
constexpr wchar_t kFrameClass[] = L"VTR_WIN_Component";

std::shared_ptr<VTR::DX::FontDrawManager>& SharedFontSlot() {
  static std::shared_ptr<VTR::DX::FontDrawManager> font;
  return font;
}

// The class every frame window is made with, once per process. A class
// that is there already (the toolkit registers it too) counts as done.
bool RegisterFrameClass() {
  static std::mutex lock;
  static bool registered = false;
  std::lock_guard<std::mutex> guard(lock);
  if (registered) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = VTR::WIN::Component::StaticWndProc;
  wc.lpszClassName = kFrameClass;
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered = true;
  return true;
}

// The device, once per process: every frame draws with it.
bool CreateDeviceOnce(VTR::DX::Graphics& graphics, void* target) {
  static std::mutex lock;
  static bool created = false;
  std::lock_guard<std::mutex> guard(lock);
  if (created && VTR::DX::GetDevice()) return true;
  VTR::DX::GraphicsDesc desc;
  desc.target = target;
  created = graphics.Create(desc);
  return created;
}

}  // namespace

BaseFrame::BaseFrame(std::shared_ptr<VTR::DX::Graphics> graphics) : FrameEvent(std::move(graphics), nullptr) {}

BaseFrame::~BaseFrame() = default;

bool BaseFrame::OnInitialize() {
  if (!RegisterFrameClass()) {
    SetStartFailure("Pelmora: the window class could not be registered");
    return false;
  }
  const std::shared_ptr<VTR::DX::Graphics> graphics = GetGraphics();
  if (!graphics || !CreateDeviceOnce(*graphics, this)) {
    SetStartFailure("Pelmora: no graphics device (OpenGL 4.5 on a display is needed; without one, run under xvfb-run)");
    return false;
  }
  if (!CreateFrameWindow(nullptr, VTR::Core::Point2<int>(CW_USEDEFAULT, CW_USEDEFAULT),
                         VTR::Core::Point2<int>(CW_USEDEFAULT, CW_USEDEFAULT))) {
    SetStartFailure("Pelmora: the main window could not be made");
    return false;
  }
  return true;
}

bool BaseFrame::CreateFrameWindow(HWND parent, VTR::Core::Point2<int> position, VTR::Core::Point2<int> size) {
  return Create(parent, position, size, false, VTR::WIN::WindowStyle(kFrameStyle, 0));
}

std::int64_t BaseFrame::OnCreate() {
  const std::int64_t result = FrameEvent::OnCreate();
  const std::shared_ptr<VTR::DX::FontDrawManager> font = GetSharedFont();
  if (!font || !InitializeLayers(GetGraphics(), font, 2)) {
    VTR::Core::DebugOutput("BaseFrame : the toolkit layers could not be set up\n");
    return -1;
  }
  int type = SIZE_RESTORED;
  OnSize(type);
  return result;
}

std::int64_t BaseFrame::OnUserMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (parentHwnd_ == nullptr) return 0;
  // A parent that ignores every message gets none.
  if (const VTR::WIN::Component* parent = FromHandle(parentHwnd_); parent != nullptr && parent->GetState() == 1)
    return 0;
  return SendToParent(message, wParam, lParam);
}

std::shared_ptr<VTR::DX::FontDrawManager> BaseFrame::GetSharedFont() {
  std::shared_ptr<VTR::DX::FontDrawManager>& font = SharedFontSlot();
  if (!font && VTR::DX::GetDeviceContext())
    font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
  return font;
}

void BaseFrame::ReleaseSharedFont() { SharedFontSlot().reset(); }

void BaseFrame::ReleaseLayers() {
  views.clear();
  const std::shared_ptr<VTR::GUC::Layer> root = GetRoot();
  if (!root) return;
  // A component someone else still holds must not reach this frame.
  for (VTR::GUC::ComponentPtr c = root; c; c = c->GetNextInTree()) c->SetFrameWindow(nullptr);
  root->DetachSubtree(false);
}

bool LoadTexture(const std::wstring& path, VTR::Core::ComPtr<ID3D11ShaderResourceView>& texture) {
  texture.Reset();
  ID3D11Device* device = VTR::DX::GetDevice().Get();
  if (device == nullptr) return false;
  VTR::Core::ComPtr<ID3D11ShaderResourceView> view;
  if (FAILED(DirectX::CreateWICTextureFromFile(device, path.c_str(), nullptr, view.ReleaseAndGetAddressOf())) || !view)
    return false;
  texture = view;
  return true;
}

bool BaseFrame::AttachView(const std::shared_ptr<BasicWindow>& view) {
  if (!view || std::find(views.begin(), views.end(), view) != views.end()) return false;
  const std::shared_ptr<VTR::GUC::MasterLayer> layer = GetLayer(0);
  if (!layer || !layer->GetContentContainer()) return false;
  views.push_back(view);
  view->Attach(layer->GetContentContainer(), VTR::GUC::kRelationParent | VTR::GUC::kRelationOwner);
  // The view and everything in it now draw into and post to this frame.
  for (VTR::GUC::ComponentPtr c = view; c && (c == view || view->IsAncestorOf(c)); c = c->GetNextInTree())
    c->SetFrameWindow(this);
  return true;
}

bool BaseFrame::DetachView(const std::shared_ptr<BasicWindow>& view) {
  const auto it = std::find(views.begin(), views.end(), view);
  if (it == views.end()) return false;
  // Kept alive until it is out of both the tree and the list.
  const std::shared_ptr<BasicWindow> keep = view;
  keep->Detach(true);
  views.erase(it);
  return true;
}

}  // namespace OVV
