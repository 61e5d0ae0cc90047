/*
 * Keeps one state object for the process, made the first time something asks for it, and reaches
 * into it through small free functions. Component::Register fills it: it readies the render
 * resources, takes an id from the pool and enters the component in the table, where
 * FindComponentById looks it up again. The captured, focused and hovered roles are weak pointers,
 * so a role whose component has died reads as empty. Several getters return references or pointers
 * into the state itself, and writing through them changes it for all callers.
 */
#include "guc/VTR_GUC_State.h"

#include "core/VTR_Core_Exception.h"
#include "guc/VTR_GUC_Label.h"

namespace VTR::GUC {

Component::zzo_static_param::zzo_static_param() = default;

// Releases in a fixed order: the device objects first, then the roles, the
// table and the pool.
Component::zzo_static_param::~zzo_static_param() {
  paint.vertexLayout.reset();
  paint.imageStrip = nullptr;
  paint.fontManager.reset();
  paint.renderCollection.reset();
  hovered.reset();
  focused.reset();
  captured.reset();
  // What is left goes after this body in reverse order of declaration, so the pool, declared
  // first, is destroyed last.
  table.clear();
}

std::shared_ptr<Component::zzo_static_param> Component::GetStaticParam() {
  static const std::shared_ptr<zzo_static_param> state =
      std::allocate_shared<zzo_static_param>(Core::zzz_::alloc_ex<zzo_static_param, Core::Factory<zzo_static_param>>());
  return state;
}

HoverState& HoverState::Get() {
  static HoverState state;
  return state;
}

namespace {
Component::zzo_static_param& State() { return *Component::GetStaticParam(); }
}  // namespace

IdPool& GetIdPool() { return State().pool; }
std::vector<Component*>& GetComponentTable() { return State().table; }

Component* FindComponentById(std::int64_t id) {
  const std::vector<Component*>& table = State().table;
  // The sign is tested first, because a negative id cast to unsigned would become a huge number.
  // The table grows on demand and may be shorter than the pool's range, so a valid id can still
  // lie past its end.
  if (id < 0 || static_cast<std::uint64_t>(id) >= table.size()) return nullptr;
  return table[static_cast<std::size_t>(id)];
}

std::size_t GrownTableSize(std::uint32_t id) {
  // The result is above id, so the slot fits: id 0 gives 8 slots, and id 8, the first that no
  // longer fits, gives 17.6, cut to 17.
  return static_cast<std::size_t>(static_cast<std::uint32_t>(static_cast<double>(id) * 1.2 + 8.0));
}

ID3D11Device** GetDeviceSlot() { return &State().paint.device; }
void SetDevice(ID3D11Device* device) { State().paint.device = device; }

ComponentPtr GetCapturedComponent() { return State().captured.lock(); }
ComponentPtr GetFocusedComponent() { return State().focused.lock(); }
ComponentPtr GetHoveredComponent() { return State().hovered.lock(); }
void SetCapturedComponent(const ComponentPtr& component) { State().captured = component; }
void SetFocusedComponent(const ComponentPtr& component) { State().focused = component; }
void SetHoveredComponent(const ComponentPtr& component) { State().hovered = component; }

void SetCapture(const ComponentPtr& component) {
  State().captured = component;
  // An empty component ends the capture but leaves the hovered role as it was.
  if (component) State().hovered = component;
}
void ReleaseCapture() { State().captured.reset(); }
void ReleaseFocus() { State().focused.reset(); }

std::shared_ptr<DX::RenderCollection>& GetRenderCollection() { return State().paint.renderCollection; }
std::shared_ptr<DX::Layout::Buffer>& GetVertexLayoutBuffer() { return State().paint.vertexLayout; }
std::shared_ptr<DX::FontDrawManager>* GetSharedFontDrawManager() { return &State().paint.fontManager; }
std::shared_ptr<DX::FontDrawManager> GetSharedFontDrawManagerCopy() { return State().paint.fontManager; }
void SetFontManager(const std::shared_ptr<DX::FontDrawManager>& manager) { State().paint.fontManager = manager; }
DX::SpriteDrawManager* GetSpriteManagerSlot() { return &State().paint.sprites; }
Core::ComPtr<ID3D11ShaderResourceView>* GetImageStripTexture() { return &State().paint.imageStrip; }
PaintResources& GetPaintResources() { return State().paint; }
float GetUnitHeight() { return State().paint.unit; }
float* GetDragAlpha() { return &State().paint.dragAlpha; }
float GetCaptionHeight() { return 20.0f; }
float GetPadding() { return 2.0f; }

float SelectorListHeightLimit() {
  // Worked out at the first call and then kept; a unit height changed later does not alter it.
  static const float limit = 20.0f * GetUnitHeight() + 2.0f * GetPadding();
  return limit;
}

bool Component::Register(Component& component) {
  zzo_static_param& state = State();
  // Done before an id is taken, so a failure here has no id to give back.
  const bool built = EnsureRenderResources(state.paint);
  const std::int64_t id = state.pool.Acquire();
  if (id < 0) {
    // The table is not grown for an exhausted pool; the constructor refuses.
    throw VTR_CORE_EXCEPTION(std::exception, "コンポーネントIDが枯渇しました。");
  }
  const auto index = static_cast<std::uint32_t>(id);
  try {
    if (index >= state.table.size()) state.table.resize(GrownTableSize(index), nullptr);
  } catch (...) {
    // Without this, a failed growth would leave the id in use with no component behind it.
    state.pool.Release(index);
    throw;
  }
  component.id_ = index;
  component.SetDefaultUserID();
  component.state_ = GetStaticParam();
  // The table holds a bare pointer and does not keep the component alive, so the entry must not
  // outlive it.
  state.table[index] = &component;
  component.registered_ = true;
  return built;
}

}  // namespace VTR::GUC
