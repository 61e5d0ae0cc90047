// Holder of one COM interface pointer: each holder owns one reference.
#pragma once

#include <utility>

namespace VTR::Core {

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  // Adds a reference to p.
  ComPtr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() { Reset(); }

  // Adds a reference to the new pointer, then releases the old one (so that
  // assigning the held pointer to itself keeps it alive).
  ComPtr& operator=(T* p) noexcept {
    if (p) p->AddRef();
    T* old = std::exchange(p_, p);
    if (old) old->Release();
    return *this;
  }
  ComPtr& operator=(const ComPtr& other) noexcept { return *this = other.p_; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }

  // Releases the held reference; the holder is empty afterwards.
  void Reset() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  // Takes over a reference the caller already owns (no AddRef).
  void Attach(T* p) noexcept {
    Reset();
    p_ = p;
  }
  // Gives up the reference without releasing it.
  T* Detach() noexcept { return std::exchange(p_, nullptr); }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool IsEmpty() const noexcept { return p_ == nullptr; }

  // For out parameters: empties the holder and gives the address to fill in.
  T** ReleaseAndGetAddressOf() noexcept {
    Reset();
    return &p_;
  }
  // For arrays of one pointer passed by address (the held one stays).
  T* const* GetAddressOf() const noexcept { return &p_; }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const ComPtr& a, const T* b) noexcept { return a.p_ == b; }

 private:
  T* p_ = nullptr;
};

}  // namespace VTR::Core
