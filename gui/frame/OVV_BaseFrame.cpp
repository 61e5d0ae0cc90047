/*
 * Brings up what a frame needs and keeps its views. OnInitialize registers the window class and
 * makes the device before it creates the window, and OnCreate sets up the two layers with the
 * shared font, which needs the device context. Attached views live both in this frame's list and
 * in layer 0's tree, so attaching and detaching change the two together. Registration, device and
 * font belong to the process, while the views and the last dumped layout belong to one frame.
 */
#include "gui/frame/OVV_BaseFrame.h"

#include "core/VTR_Core_Exception.h"
#include "dx/VTR_DX_Font.h"
#include "dx/VTR_DX_Graphics.h"
#include "dx/VTR_DX_State.h"
#include "guc/VTR_GUC_Layer.h"
#include "gui/views/OVV_BasicWindow.h"
#include "gui/views/OVV_GameViewer.h"
#include "platform/kernel.h"

#include "core/VTR_Core_Encoding.h"
#include "guc/VTR_GUC_ActiveForm.h"
#include "guc/VTR_GUC_Label.h"
#include "guc/VTR_GUC_Selector.h"
#include "guc/VTR_GUC_Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <sstream>
#include <typeinfo>

namespace OVV {

namespace {

// Overlapped, not visible: the main window shows itself once it is built.
constexpr DWORD kFrameStyle = 0x00CF0000;
constexpr wchar_t kFrameClass[] = L"VTR_WIN_Component";

// Built on first use. The reference lets GetSharedFont fill and ReleaseSharedFont empty the same
// pointer.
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
  // Any other error leaves the flag false, so the next frame tries again.
  if (RegisterClassExW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered = true;
  return true;
}

// The device, once per process: every frame draws with it.
bool CreateDeviceOnce(VTR::DX::Graphics& graphics, void* target) {
  static std::mutex lock;
  static bool created = false;
  std::lock_guard<std::mutex> guard(lock);
  // The flag alone is not enough: if the device has gone since, it is made again. While it exists,
  // the target a later frame passes is not used.
  if (created && VTR::DX::GetDevice()) return true;
  VTR::DX::GraphicsDesc desc;
  desc.target = target;
  created = graphics.Create(desc);
  return created;
}

// The demangled name is a malloc buffer, so it is copied and then freed; free accepts the null of
// a failed call. In that case the mangled name is used.
std::string ClassName(const VTR::GUC::Component& c) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : typeid(c).name();
  std::free(name);
  return out;
}

// A caption or label text on one line.
std::string TextOf(const VTR::GUC::Component& c) {
  // The first cast that fits decides, and a component of no listed kind gives an empty text.
  VTR::Core::String text;
  if (const auto* window = dynamic_cast<const VTR::GUC::Window*>(&c))
    text = window->GetTitle();
  else if (const auto* label = dynamic_cast<const VTR::GUC::Label*>(&c))
    text = label->GetText();
  else if (const auto* selector = dynamic_cast<const VTR::GUC::ActiveSelector*>(&c))
    text = selector->SelectedText();
  else if (const auto* menu = dynamic_cast<const VTR::GUC::ActiveFormManager*>(&c))
    text = menu->GetCaption();
  std::string out = text.Data() != nullptr ? VTR::Core::WideToUtf8(text.Data()) : std::string();
  // Tabs separate the fields and newlines the entries of the layout, so one inside a caption would
  // split its line: "A\tB" becomes "A B".
  for (char& ch : out)
    if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
  return out;
}

// A component can be visible itself and still sit in a hidden parent, so the walk goes from c up
// to the root.
bool ShownWithAncestors(const VTR::GUC::ComponentPtr& c) {
  for (VTR::GUC::ComponentPtr p = c; p; p = p->GetParent())
    if (!p->IsVisible()) return false;
  return true;
}

// Written whole or not at all: a reader never sees half a layout.
void WriteAtomically(const std::string& path, const std::string& text) {
  // The temporary file lies beside the target, on the same file system, so that rename can replace
  // the target in one step.
  const std::string temporary = path + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The close is tested first because buffered bytes may fail only when flushed, and it must
  // happen even after a short write. On failure the temporary goes and the previous file stays.
  if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0)
    std::remove(temporary.c_str());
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
    // The device's last error tells a missing display from one without the
    // graphics it needs.
    if (graphics && GetLastError() == ERROR_DEVICE_NOT_AVAILABLE)
      SetStartFailure("Pelmora: no display: set DISPLAY to an X server, or run it under xvfb-run");
    else
      SetStartFailure("Pelmora: no graphics device (OpenGL 4.5 core is needed)");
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
    // Win32 gives up creating a window whose WM_CREATE handler returns -1.
    VTR::Core::DebugOutput("BaseFrame : the toolkit layers could not be set up\n");
    return -1;
  }
  // The layers did not exist before this point, so a size pass is run by hand now that they do.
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

void BaseFrame::OnCollectDamage() {
  for (const std::shared_ptr<BasicWindow>& view : views)
    if (auto game = std::dynamic_pointer_cast<GameViewer>(view)) game->RefreshContent();
  FrameEvent::OnCollectDamage();
}

std::int64_t BaseFrame::OnPaint() {
  const std::int64_t result = FrameEvent::OnPaint();
  // Unset or empty turns the dump off. When it is on, each paint walks the whole tree to build the
  // text, but the file is written only when the text differs from the last one.
  if (const char* path = std::getenv("PEL_LAYOUT_DUMP"); path != nullptr && *path != '\0') {
    std::string layout = LayoutText();
    if (layout != lastLayout_) {
      WriteAtomically(path, layout);
      lastLayout_ = std::move(layout);
    }
  }
  return result;
}

// Hidden branches are left out. The rectangle is left, top, right, bottom, not a size: an unscaled
// 100 by 20 component at (10, 30) in the client area ends its line with "10 30 110 50".
std::string BaseFrame::LayoutText() {
  const std::shared_ptr<VTR::GUC::Layer> root = GetRoot();
  if (!root) return {};
  const VTR::Core::String& frameId = GetUserId();
  const std::string frameName = frameId.Data() != nullptr ? VTR::Core::WideToUtf8(frameId.Data()) : std::string();
  std::ostringstream out;
  for (VTR::GUC::ComponentPtr c = root; c; c = c->GetNextInTree()) {
    if (!ShownWithAncestors(c)) continue;
    VTR::GUC::PointF corners[2] = {VTR::GUC::PointF(0, 0), c->GetSize()};
    VTR::GUC::ConvertPoints(c.get(), nullptr, corners, 2);
    out << frameName << '\t' << c->GetUserID() << '\t' << ClassName(*c) << '\t' << TextOf(*c) << '\t'
        << std::lround(corners[0].x) << ' ' << std::lround(corners[0].y) << ' ' << std::lround(corners[1].x) << ' '
        << std::lround(corners[1].y) << '\n';
  }
  return out.str();
}

// Null until the device context exists. Nothing is stored in that case, so a later call can still
// make the font.
std::shared_ptr<VTR::DX::FontDrawManager> BaseFrame::GetSharedFont() {
  std::shared_ptr<VTR::DX::FontDrawManager>& font = SharedFontSlot();
  if (!font && VTR::DX::GetDeviceContext())
    font = std::make_shared<VTR::DX::FontDrawManager>(VTR::DX::GetDeviceContext().Get(), L"ＭＳ Ｐゴシック", 14);
  return font;
}

void BaseFrame::ReleaseSharedFont() { SharedFontSlot().reset(); }

// The order matters: the frame pointers are cleared while the tree is whole, because GetNextInTree
// needs the links that DetachSubtree takes apart.
void BaseFrame::ReleaseLayers() {
  views.clear();
  const std::shared_ptr<VTR::GUC::Layer> root = GetRoot();
  if (!root) return;
  // A component someone else still holds must not reach this frame.
  for (VTR::GUC::ComponentPtr c = root; c; c = c->GetNextInTree()) c->SetFrameWindow(nullptr);
  root->DetachSubtree(false);
}

// The output is emptied first and filled only at the end, so after a failure the caller holds no
// texture rather than the old one.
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

// Everything that can refuse the view is checked before the list changes, so false leaves the
// frame as it was. GetNextInTree runs on past the view's last descendant, hence the ancestor test
// that ends the final loop.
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

// The argument may be a reference into the list itself, as GetViews hands out, and erase would
// then destroy or overwrite it; hence the local copy.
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
