// The library's arrays: a contiguous block with an explicit capacity whose
// first count slots hold live elements.
//
//   Array::Static<T>   fixed block (given by the capacity constructor), or
//                      the base part of a Dynamic<T>
//   Array::Dynamic<T>  grows by doubling, at least 16 bytes of elements
//   KeyPair<K,V>       element of keyed lists (IndexOfKey, Find, AddUnique)
//   Stack<T>           last in, first out over a Dynamic<T>
//
// Arrays take no locks. Elements move by copy assignment, so T must be
// default-constructible, copy-constructible and copy-assignable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

#include "core/VTR_Core_BaseObject.h"
#include "core/VTR_Core_Factory.h"

namespace VTR::Core {

template <class K, class V>
struct KeyPair {
  KeyPair() = default;
  KeyPair(const K& k, const V& v) : key(k), value(v) {}
  KeyPair(const KeyPair&) = default;
  KeyPair& operator=(const KeyPair&) = default;

  K key{};
  V value{};
};

namespace Array {

namespace zzz_ {

template <class T>
struct IsKeyPair : std::false_type {};
template <class K, class V>
struct IsKeyPair<KeyPair<K, V>> : std::true_type {};

// Blocks come from the library allocator (plain operator new of n times the
// element size); over-aligned elements from the aligned operator new.
template <class T>
T* AllocateBlock(std::uint64_t n) {
  if (n > UINT64_MAX / sizeof(T) || n * sizeof(T) > SIZE_MAX) throw std::bad_alloc();
  if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    return static_cast<T*>(::operator new(static_cast<std::size_t>(n * sizeof(T)), std::align_val_t(alignof(T))));
  } else {
    return ::VTR::Core::zzz_::alloc_ex<T, ::VTR::Core::Factory<T>>().allocate(static_cast<std::size_t>(n));
  }
}

template <class T>
void FreeBlock(T* p) {
  if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    ::operator delete(static_cast<void*>(p), std::align_val_t(alignof(T)));
  } else {
    ::VTR::Core::zzz_::alloc_ex<T, ::VTR::Core::Factory<T>>().deallocate(p, 0);
  }
}

template <class T>
class BaseArray : public BaseObject {
 protected:
  T* data_ = nullptr;
  std::uint64_t count_ = 0;
};

}  // namespace zzz_

// The read-only face.
template <class T>
class Constant : public zzz_::BaseArray<T> {
 public:
  std::uint64_t Count() const { return this->count_; }
  // Slot index; the index is not tested.
  T* At(std::uint64_t index) { return this->data_ + index; }
  const T* At(std::uint64_t index) const { return this->data_ + index; }
  T* First() { return this->count_ == 0 ? nullptr : this->data_; }
  const T* First() const { return this->count_ == 0 ? nullptr : this->data_; }
  T* Last() { return this->count_ == 0 ? nullptr : this->data_ + this->count_ - 1; }
  const T* Last() const { return this->count_ == 0 ? nullptr : this->data_ + this->count_ - 1; }

  T* begin() { return this->data_; }
  T* end() { return this->data_ + this->count_; }
  const T* begin() const { return this->data_; }
  const T* end() const { return this->data_ + this->count_; }

  // Keyed lists: the first element whose key equals key, in index order.
  template <class K>
  requires zzz_::IsKeyPair<T>::value std::int64_t IndexOfKey(const K& key)
  const {
    for (std::uint64_t i = 0; i < this->count_; ++i) {
      if (this->data_[i].key == key) return static_cast<std::int64_t>(i);
    }
    return -1;
  }
  template <class K>
  requires zzz_::IsKeyPair<T>::value auto* Find(const K& key) {
    std::int64_t i = IndexOfKey(key);
    return i < 0 ? nullptr : &this->data_[i].value;
  }
  template <class K>
  requires zzz_::IsKeyPair<T>::value const auto* Find(const K& key) const {
    std::int64_t i = IndexOfKey(key);
    return i < 0 ? nullptr : &this->data_[i].value;
  }
  // The value of element index; the index is not tested.
  auto* ValueAt(int index) requires zzz_::IsKeyPair<T>::value { return &this->data_[index].value; }
  auto* ValueAt(std::uint64_t index) requires zzz_::IsKeyPair<T>::value { return &this->data_[index].value; }
  const auto* ValueAt(int index) const requires zzz_::IsKeyPair<T>::value { return &this->data_[index].value; }
  const auto* ValueAt(std::uint64_t index) const requires zzz_::IsKeyPair<T>::value {
    return &this->data_[index].value;
  }
};

template <class T>
class Static : public Constant<T> {
 public:
  Static() = default;
  // A block of exactly capacity elements, for life.
  explicit Static(std::uint64_t capacity) {
    if (capacity != 0) {
      this->data_ = zzz_::AllocateBlock<T>(capacity);
      capacity_ = capacity;
    }
  }
  Static(const Static&) = delete;
  Static& operator=(const Static&) = delete;
  ~Static() { ReleaseAll(); }

  std::uint64_t Capacity() const { return capacity_; }

  // Within the block only: a size above the capacity changes nothing.
  virtual void Resize(std::uint64_t n) { ResizeWithin(n, nullptr); }
  virtual void Resize(std::uint64_t n, const T& fill) { ResizeWithin(n, &fill); }

  // Inserts before index (an index past the count appends). Returns the new
  // element, or null when it does not fit (a full fixed block).
  T* Insert(std::uint64_t index, const T& value) { return InsertRange(index, &value, 1); }
  T* Add(const T& value) { return Insert(this->count_, value); }
  T* InsertRange(std::uint64_t index, const T* source, std::uint64_t n);
  T* Append(const T* source, std::uint64_t n) { return InsertRange(this->count_, source, n); }

  // false when the array was empty. An index of -1 is taken as 0; a range
  // past the end is cut there.
  bool RemoveRange(std::uint64_t index, std::uint64_t n);
  bool RemoveAt(std::uint64_t index) { return RemoveRange(index, 1); }
  // Destroys every element; the block stays.
  void RemoveAll() {
    DestroyRange(0, this->count_);
    this->count_ = 0;
  }

  // Keyed lists: appends (key, value) unless the key is present already;
  // the new element, or null.
  template <class K, class V>
  requires zzz_::IsKeyPair<T>::value T* AddUnique(const K& key, const V& value) {
    if (this->IndexOfKey(key) >= 0) return nullptr;
    T pair(key, value);
    return Add(pair);
  }

 protected:
  // Constructs slots count..n-1 (from fill when given) or destroys n..count-1.
  void ConstructTo(std::uint64_t n, const T* fill) {
    for (std::uint64_t i = this->count_; i < n; ++i) {
      if (fill != nullptr)
        ::new (static_cast<void*>(this->data_ + i)) T(*fill);
      else
        ::new (static_cast<void*>(this->data_ + i)) T;
      this->count_ = i + 1;
    }
  }
  void DestroyRange(std::uint64_t from, std::uint64_t to) {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      for (std::uint64_t i = from; i < to; ++i) this->data_[i].~T();
    }
  }
  void ResizeWithin(std::uint64_t n, const T* fill) {
    if (n > capacity_) return;
    if (n > this->count_) {
      ConstructTo(n, fill);
    } else {
      DestroyRange(n, this->count_);
    }
    this->count_ = n;
  }
  // Destroys every element and gives the block back.
  void ReleaseAll() {
    if (this->data_ != nullptr) {
      DestroyRange(0, this->count_);
      zzz_::FreeBlock(this->data_);
    }
    this->data_ = nullptr;
    this->count_ = 0;
    capacity_ = 0;
  }
  bool InBlock(const T* p) const {
    std::less_equal<const T*> le;
    std::less<const T*> lt;
    return this->data_ != nullptr && le(this->data_, p) && lt(p, this->data_ + capacity_);
  }

  std::uint64_t capacity_ = 0;
};

template <class T>
class Dynamic : public Static<T> {
 public:
  Dynamic() = default;
  // Empty, with room reserved for capacity elements.
  explicit Dynamic(std::uint64_t capacity) { Reserve(capacity, 0); }
  Dynamic(const Dynamic& other) : Static<T>() { Assign(other); }
  Dynamic& operator=(const Dynamic& other) {
    Assign(other);
    return *this;
  }
  ~Dynamic() = default;

  // Grows through Reserve with step 0; a size of 0 releases the block.
  void Resize(std::uint64_t n) override { ResizeImpl(n, 0, nullptr); }
  void Resize(std::uint64_t n, const T& fill) override { ResizeImpl(n, 0, &fill); }
  // step: growth step of Reserve (0 doubles). (No two-argument step form: it
  // would be ambiguous with the fill form for integer elements.)
  void Resize(std::uint64_t n, const T& fill, std::uint64_t step) { ResizeImpl(n, step, &fill); }

  // Grows the block to hold at least n elements: to the larger of n and
  // twice the capacity (step 0) or the capacity plus step, and never to less
  // than 16 bytes of elements. On failure the array is left empty without a
  // block and the exception passes on.
  void Reserve(std::uint64_t n, std::uint64_t step);

  // Destroys every element and gives the block back.
  void Clear() { this->ReleaseAll(); }

  // Copies other's elements; an empty other releases the block.
  void Assign(const Dynamic& other);

 private:
  void ResizeImpl(std::uint64_t n, std::uint64_t step, const T* fill);
};

// ---------------------------------------------------------------- Static

template <class T>
T* Static<T>::InsertRange(std::uint64_t index, const T* source, std::uint64_t n) {
  if (index > this->count_) index = this->count_;
  std::uint64_t c = this->count_;
  if (n == 0) return this->data_ + index;
  if (n > UINT64_MAX - c) return nullptr;
  // Elements of our own block would move (or be freed) under the copy.
  std::unique_ptr<Dynamic<T>> copy;
  if (InBlock(source)) {
    copy = std::make_unique<Dynamic<T>>();
    copy->Append(source, n);
    source = copy->At(0);
  }
  Resize(c + n);
  if (this->count_ != c + n) return nullptr;  // refused: no room in a fixed block
  for (std::uint64_t i = c; i > index; --i) this->data_[i - 1 + n] = this->data_[i - 1];
  for (std::uint64_t i = 0; i < n; ++i) this->data_[index + i] = source[i];
  return this->data_ + index;
}

template <class T>
bool Static<T>::RemoveRange(std::uint64_t index, std::uint64_t n) {
  if (this->count_ == 0) return false;
  if (index == UINT64_MAX) index = 0;
  if (index > this->count_) index = this->count_;
  if (n > this->count_ - index) n = this->count_ - index;
  for (std::uint64_t i = index; i + n < this->count_; ++i) this->data_[i] = this->data_[i + n];
  DestroyRange(this->count_ - n, this->count_);
  this->count_ -= n;
  return true;
}

// ---------------------------------------------------------------- Dynamic

template <class T>
void Dynamic<T>::Reserve(std::uint64_t n, std::uint64_t step) {
  if (n <= this->capacity_) return;
  std::uint64_t cap = this->capacity_;
  std::uint64_t grown;
  if (step == 0)
    grown = cap > UINT64_MAX / 2 ? UINT64_MAX : cap * 2;
  else
    grown = step > UINT64_MAX - cap ? UINT64_MAX : cap + step;
  std::uint64_t next = n > grown ? n : grown;
  if (next < UINT64_MAX / sizeof(T) && next * sizeof(T) < 16) next = 16 / sizeof(T);

  T* block = nullptr;
  std::uint64_t copied = 0;
  try {
    block = zzz_::AllocateBlock<T>(next);
    for (; copied < this->count_; ++copied) ::new (static_cast<void*>(block + copied)) T(this->data_[copied]);
  } catch (...) {
    if (block != nullptr) {
      if constexpr (!std::is_trivially_destructible_v<T>) {
        for (std::uint64_t i = 0; i < copied; ++i) block[i].~T();
      }
      zzz_::FreeBlock(block);
    }
    this->ReleaseAll();
    throw;
  }
  if (this->data_ != nullptr) {
    this->DestroyRange(0, this->count_);
    zzz_::FreeBlock(this->data_);
  }
  this->data_ = block;
  this->capacity_ = next;
}

template <class T>
void Dynamic<T>::ResizeImpl(std::uint64_t n, std::uint64_t step, const T* fill) {
  if (n == this->count_) return;
  if (static_cast<std::int32_t>(static_cast<std::uint32_t>(n)) <= 0) {
    Clear();
    return;
  }
  if (n > this->count_) {
    // The fill may be one of our elements, which growing moves.
    std::unique_ptr<T> keep;
    if (fill != nullptr && this->InBlock(fill) && n > this->capacity_) {
      keep = std::make_unique<T>(*fill);
      fill = keep.get();
    }
    Reserve(n, step);
    this->ConstructTo(n, fill);
  } else {
    this->DestroyRange(n, this->count_);
  }
  this->count_ = n;
}

template <class T>
void Dynamic<T>::Assign(const Dynamic& other) {
  if (&other == this) return;
  if (other.count_ == 0) {
    Clear();
    return;
  }
  this->RemoveAll();
  Resize(other.count_);
  for (std::uint64_t i = 0; i < other.count_; ++i) this->data_[i] = other.data_[i];
}

}  // namespace Array

// Last in, first out; the top is the array's last element.
template <class T>
class Stack : public BaseObject {
 public:
  Stack() = default;
  virtual ~Stack() = default;

  bool Push(const T& value) { return items_.Add(value) != nullptr; }
  // Removes the top element; false when the stack was empty.
  bool Pop() { return items_.RemoveRange(items_.Count() - 1, 1); }
  T* Top() { return items_.Last(); }
  const T* Top() const { return items_.Last(); }
  std::uint64_t Count() const { return items_.Count(); }
  Array::Dynamic<T>& Items() { return items_; }
  const Array::Dynamic<T>& Items() const { return items_; }

 private:
  Array::Dynamic<T> items_;
};

}  // namespace VTR::Core
