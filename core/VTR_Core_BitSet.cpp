/*
 * Packs bits 32 to a word and caches the lowest set bit, the lowest clear bit and the set count,
 * so asking for them needs no search. Set and Fill write the words and must bring all three caches
 * up to date with them.
 */
#include "core/VTR_Core_BitSet.h"

namespace VTR::Core {

namespace {
std::int64_t WordCount(std::int64_t bits) { return (bits + 31) / 32; }
}  // namespace

BitSet::BitSet(std::int64_t bit_count) : bit_count_(bit_count < 0 ? 0 : bit_count) {
  words_ = std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(WordCount(bit_count_)));
  Fill(false);
}

bool BitSet::Test(std::int64_t index) const {
  if (index < 0 || index >= bit_count_) return false;
  return (words_[index / 32] >> (index % 32)) & 1u;
}

void BitSet::Fill(bool value) {
  std::int64_t n = WordCount(bit_count_);
  for (std::int64_t i = 0; i < n; ++i) words_[i] = value ? 0xFFFFFFFFu : 0u;
  if (value) {
    first_set_ = bit_count_ > 0 ? 0 : -1;
    first_clear_ = -1;
    set_count_ = bit_count_;
  } else {
    first_clear_ = bit_count_ > 0 ? 0 : -1;
    first_set_ = -1;
    set_count_ = 0;
  }
}

// Whole words are skipped only from a multiple of 32. Fill(true) also sets the spare bits of the
// last word, but the bound on i keeps them from being returned.
std::int64_t BitSet::Scan(std::int64_t from, bool value) const {
  const std::uint32_t skip = value ? 0u : 0xFFFFFFFFu;  // a word with no bit of interest
  std::int64_t i = from;
  while (i < bit_count_) {
    if (i % 32 == 0 && words_[i / 32] == skip) {
      i += 32;
      continue;
    }
    if (Test(i) == value) return i;
    ++i;
  }
  return -1;
}

void BitSet::Set(std::int64_t index, bool value) {
  if (index < 0 || index >= bit_count_) return;
  // Without this return, setting a bit twice would count it twice.
  if (Test(index) == value) return;
  std::uint32_t mask = 1u << (index % 32);
  if (value) {
    words_[index / 32] |= mask;
    if (first_set_ < 0 || index < first_set_) first_set_ = index;
    // All bits below the old lowest clear bit are set, so the search can start just above it.
    if (index == first_clear_) first_clear_ = Scan(index + 1, false);
    ++set_count_;
  } else {
    words_[index / 32] &= ~mask;
    if (first_clear_ < 0 || index < first_clear_) first_clear_ = index;
    if (index == first_set_) first_set_ = Scan(index + 1, true);
    --set_count_;
  }
}

std::int64_t BitSet::TakeFirstClear() {
  std::int64_t id = first_clear_;
  if (id >= 0) Set(id, true);
  return id;
}

}  // namespace VTR::Core
