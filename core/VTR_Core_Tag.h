// Tag trees and their text format: the format of the settings files, the
// OVR game records and the saved attributes of components.
//
// A tag is a named node; its children are further tags or values, a value
// being a child without children whose name is the value's text. A file is a
// series of blocks such as
//     SizeMode{ Large }
//     Hand{
//         Fu{ 5,5 }
//     }
#pragma once

#include "core/VTR_Core_SmartLink.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VTR::Core {
class LexicalAnalysis;
}

namespace VTR::Core::zzz {

class Tag : public IncludeSmartLinkTree<Tag> {
 public:
  using Base = IncludeSmartLinkTree<Tag>;
  using Ptr = std::shared_ptr<Tag>;

  // Deepest nesting of braces the reader accepts; deeper text is refused.
  static constexpr int kMaxDepth = 256;

  // Each constructor appends one value per value argument, in order.
  Tag();
  explicit Tag(const char* name);
  explicit Tag(const std::string& name);
  Tag(const char* name, const char* value);
  Tag(const char* name, const std::string& value);
  Tag(const char* name, bool value);
  Tag(const char* name, double value);
  Tag(const char* name, float value);
  Tag(const char* name, float v0, float v1, float v2, float v3);
  Tag(const char* name, int v0);
  Tag(const char* name, int v0, int v1);
  Tag(const char* name, int v0, int v1, int v2);
  Tag(const char* name, int v0, int v1, int v2, int v3);
  Tag(const char* name, Tag&& child);
  Tag(const char* name, Tag&& c0, Tag&& c1, Tag&& c2, Tag&& c3);
  // Takes the source's name and children (which keep their parent links);
  // the source is left empty.
  Tag(Tag&& other) noexcept;
  Tag(const Tag&) = delete;
  Tag& operator=(const Tag&) = delete;
  Tag& operator=(Tag&&) = delete;
  ~Tag() override;

  // A new shared tag with its self link set.
  static Ptr Make(std::string_view name = {});

  // Appends a value and returns it. Text holding a blank, a separator
  // (",", ";", braces), a comment opener or nothing at all is stored
  // between double quotes so that it reads back as written; text already
  // beginning with a double quote is stored as it is.
  Ptr AddValue(const char* value);
  Ptr AddValue(const std::string& value);
  Ptr AddValue(bool value);
  Ptr AddValue(double value);
  Ptr AddValue(float value);
  Ptr AddValue(int value);

  // Moves the tag into a new shared node appended as the last child.
  using Base::AddChild;
  Ptr AddChild(Tag&& tag);
  Ptr AddChild(Tag& tag) { return AddChild(std::move(tag)); }

  // A new empty tag appended to parent, to be filled in place.
  static Ptr CreateChild(const Ptr& parent, std::string_view name);
  static Ptr CreateChild(Tag& parent, std::string_view name);

  const std::string& GetName() const { return name_; }
  std::string& GetName() { return name_; }
  Tag& SetName(std::string_view name);

  bool HasChildren() const { return static_cast<bool>(GetFirstChild()); }
  // Values the reader stored directly under this tag (0 for tags built in
  // code).
  std::uint64_t GetValueCount() const { return valueCount_; }

  // The first value's text without its enclosing double quotes; out is
  // left untouched (and false returned) when the tag has no child.
  static bool GetStringValue(std::string& out, const Tag& tag);
  static bool GetStringValue(std::string& out, const Ptr& tag);

  // Readers of the first value. A value that is no number (a hand-edited
  // file) leaves out untouched and gives false, so out may hold the
  // caller's default.
  bool GetIntValue(int& out) const;
  bool GetFloatValue(float& out) const;
  bool GetDoubleValue(double& out) const;
  bool GetBoolValue(bool& out) const;  // true only for "true"
  // The same conversions for any value text (walking several values).
  static bool TextToInt(std::string_view text, int& out);
  static bool TextToFloat(std::string_view text, float& out);
  static bool TextToDouble(std::string_view text, double& out);

  // Walks a sibling list from its first node: (node, 0) ... (last, 0),
  // then (last, 1), which is the end.
  class ChildIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Ptr;
    using difference_type = std::ptrdiff_t;
    using pointer = const Ptr*;
    using reference = const Ptr&;

    ChildIterator() = default;
    ChildIterator(Ptr node, int step) : node_(std::move(node)), step_(step) {}
    static ChildIterator Begin(const Ptr& first) { return {first, 0}; }
    static ChildIterator End(const Ptr& first);

    const Ptr& operator*() const { return node_; }
    Tag* operator->() const { return node_.get(); }
    ChildIterator& operator++();
    ChildIterator operator++(int) {
      ChildIterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const ChildIterator& o) const { return node_ == o.node_ && step_ == o.step_; }
    bool operator!=(const ChildIterator& o) const { return !(*this == o); }

   private:
    Ptr node_;
    int step_ = 0;
  };
  // The children for range-for; empty when there are none.
  struct ChildRange {
    ChildIterator first, last;
    ChildIterator begin() const { return first; }
    ChildIterator end() const { return last; }
  };
  ChildRange Children() const;

  // The text of this tag and everything below it, appended to out; indent
  // is a number of tabs. A tag without children is its bare name, without
  // even the requested line feed.
  std::string& Write(std::string& out, bool trailingLineFeed, int indent) const;
  std::string Write(bool trailingLineFeed, int indent) const;
  // The form files are written in: Write with a line feed at indent 0.
  std::string ToString() const;

  // The top-level tags of a text in order; empty when the text holds no
  // tag or cannot be read. Never throws.
  static std::vector<Ptr> Parse(const char* text, std::size_t length);
  static std::vector<Ptr> Parse(const std::string& text);
  // Hands each top-level tag, complete and unlinked, to visit in text order
  // and keeps none, so a long text never stands whole as a tree. False when
  // the text cannot be read (the tags before the fault were handed over) or
  // visit returns false. Never throws.
  template <class Visit>
  static bool ParseEach(const char* text, std::size_t length, Visit&& visit) {
    return ParseTopLevel(text, length, nullptr, [&visit](const Ptr& tag) -> bool { return visit(tag); });
  }
  // The top-level tags that read whole, in text order, up to the first
  // damage (braces that do not close, an open quote or comment, a NUL):
  // a damaged file keeps what came before the damage. stoppedAt is the
  // byte offset where the damaged tag begins, or length when the whole
  // text read. Never throws.
  static std::vector<Ptr> ParseReadable(const char* text, std::size_t length, std::size_t& stoppedAt);
  static std::vector<Ptr> ParseReadable(const std::string& text, std::size_t& stoppedAt);
  // Reads the inside of one pair of braces (the "{" already read) into this
  // tag. False on failure.
  bool ParseChildren(const Ptr& parent, LexicalAnalysis& lex);

 private:
  using TopLevelSink = bool (*)(void* context, const Ptr& tag);
  template <class F>
  static bool ParseTopLevel(const char* text, std::size_t length, std::size_t* stoppedAt, F&& f) {
    return ParseTopLevel(
        text, length, stoppedAt, [](void* c, const Ptr& tag) { return (*static_cast<F*>(c))(tag); }, &f);
  }
  // stoppedAt (when given): where the tag being read when reading failed
  // begins, or length.
  static bool ParseTopLevel(const char* text, std::size_t length, std::size_t* stoppedAt, TopLevelSink sink,
                            void* context);
  bool ParseInside(LexicalAnalysis& lex, int depth);
  Ptr AppendChild(const Ptr& child, Ptr& lastChild);

  std::string name_;
  std::uint64_t valueCount_ = 0;
};

}  // namespace VTR::Core::zzz
