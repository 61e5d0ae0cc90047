// The state every component of the process shares: the id pool, the table
// from ids to live components, the captured, focused and hovered roles, the
// render resources, and the hover state of the tooltip. The GUI runs on one
// thread; nothing here is locked. Made on first use, never at static
// initialisation.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/VTR_Core_ComPtr.h"
#include "core/VTR_Core_IdPool.h"
#include "guc/VTR_GUC_Component.h"
#include "guc/VTR_GUC_Paint.h"
#include "platform/d3d11.h"

namespace VTR::GUC {

class Label;

// Component ids low..high with 8-bit use counters, handed out lowest-free
// first. The counters grow 256 ids past the one asked for.
class IdPool {
 public:
  static constexpr std::uint32_t kGucLow = 0;
  static constexpr std::uint32_t kGucHigh = 1000000;
  static constexpr std::uint64_t kGucReserve = 32768;

  IdPool(std::uint32_t low, std::uint32_t high, std::uint64_t reserve) : pool_(low, high, reserve) {}

  // False outside low..high; with grow, the counters are made to cover id.
  bool EnsureCapacity(std::uint32_t id, bool grow) { return pool_.Covers(id, grow); }
  bool Take(std::uint32_t id) { return pool_.Use(id); }
  // The lowest free id, or -1 when every id is taken.
  std::int64_t Acquire() {
    const std::uint32_t id = pool_.Acquire();
    return id == Core::BasicIdPool<std::uint32_t>::kNone ? -1 : static_cast<std::int64_t>(id);
  }
  void Release(std::uint32_t id) { pool_.Release(id); }

  std::uint64_t GetCounterCount() const { return pool_.CounterCount(); }
  std::uint64_t GetCursor() const { return pool_.Cursor(); }
  unsigned GetUseCount(std::uint32_t id) const { return pool_.UseCount(id); }

 private:
  // kNone (all bits) lies above the GUC range, so it never names an id.
  Core::BasicIdPool<std::uint32_t> pool_;
};

struct Component::zzo_static_param {
  zzo_static_param();
  ~zzo_static_param();
  zzo_static_param(const zzo_static_param&) = delete;
  zzo_static_param& operator=(const zzo_static_param&) = delete;

  IdPool pool{IdPool::kGucLow, IdPool::kGucHigh, IdPool::kGucReserve};
  std::vector<Component*> table;  // live component of each id, null when free
  std::weak_ptr<Component> captured;
  std::weak_ptr<Component> focused;
  std::weak_ptr<Component> hovered;
  // Device, render collection, font, sprite batch, image strip, unit, drag
  // alpha and vertex layout.
  PaintResources paint;
};

// The tooltip's delay and Label (set by the frame's set-up).
struct HoverState {
  std::chrono::milliseconds delay{500};
  std::shared_ptr<Label> tooltip;
  static HoverState& Get();
};

IdPool& GetIdPool();
std::vector<Component*>& GetComponentTable();
// Null for an id outside the table or a free id.
Component* FindComponentById(std::int64_t id);
// The table size a registration of id grows the table to (id x 1.2 + 8).
std::size_t GrownTableSize(std::uint32_t id);

ID3D11Device** GetDeviceSlot();
void SetDevice(ID3D11Device* device);
ComponentPtr GetCapturedComponent();
ComponentPtr GetFocusedComponent();
ComponentPtr GetHoveredComponent();
void SetCapturedComponent(const ComponentPtr& component);
void SetFocusedComponent(const ComponentPtr& component);
void SetHoveredComponent(const ComponentPtr& component);
// Captures and also hovers the component; empty releases the capture.
void SetCapture(const ComponentPtr& component);
void ReleaseCapture();
void ReleaseFocus();
std::shared_ptr<DX::RenderCollection>& GetRenderCollection();
std::shared_ptr<DX::Layout::Buffer>& GetVertexLayoutBuffer();
std::shared_ptr<DX::FontDrawManager>* GetSharedFontDrawManager();
std::shared_ptr<DX::FontDrawManager> GetSharedFontDrawManagerCopy();
void SetFontManager(const std::shared_ptr<DX::FontDrawManager>& manager);
DX::SpriteDrawManager* GetSpriteManagerSlot();
Core::ComPtr<ID3D11ShaderResourceView>* GetImageStripTexture();
PaintResources& GetPaintResources();
float GetUnitHeight();
float* GetDragAlpha();
float GetCaptionHeight();  // 20
float GetPadding();        // 2
// 20 units plus twice the padding (404): the tallest drop-down list.
float SelectorListHeightLimit();

}  // namespace VTR::GUC
