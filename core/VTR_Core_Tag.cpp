/*
 * Holds a tree of named nodes and converts it to and from a brace-and-comma text form. A value is
 * itself a childless child node whose name is the value's text, so the getters read the name of
 * the first child and convert it. Building goes through Make or a moved Tag, which give each node
 * its shared handle before it is linked. Reading runs from Parse through ParseReadable to
 * ParseTopLevel, which finds the outermost tags and hands the inside of their braces to the
 * recursive ParseInside. Quotes stay part of the stored name, so Write can emit names unchanged,
 * and GetStringValue strips them.
 */
#include "core/VTR_Core_Tag.h"

#include "core/VTR_Core_Factory.h"
#include "core/VTR_Core_LexicalAnalysis.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VTR::Core::zzz {

namespace {

using Lex = LexicalAnalysis;

// Text that the reader would not give back unchanged unless quoted: blanks
// (dropped at the ends, kept inside but then quoted by the reader anyway),
// separators, comment openers and NUL characters.
bool NeedsQuotes(std::string_view text) {
  if (text.empty()) {
    return true;
  }
  static constexpr char kLeadingBlanks[] = "\t\r\x07\x08\x0B\x0C";
  // The size leaves out the array's own terminator, so a NUL in front is not matched here but by
  // the switch below.
  if (std::memchr(kLeadingBlanks, text.front(), sizeof kLeadingBlanks - 1) != nullptr) {
    return true;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case ' ':
      case ',':
      case ';':
      case '{':
      case '}':
      case '\0':
        return true;
      case '/':
        // A single slash is harmless: "a/b" stays bare, while "a//b" would start a comment when
        // read back.
        if (i + 1 < text.size() && (text[i + 1] == '/' || text[i + 1] == '*')) {
          return true;
        }
        break;
      default:
        break;
    }
  }
  return false;
}

// The name a value is stored under. Values given in code are quoted whenever
// the reader would not give them back otherwise (empty text included); text
// taken from a file already reads as it stands, so only a blank inside it
// calls for quotes there.
std::string ValueName(std::string_view text, bool fromCode) {
  // A leading quote marks text that is already in stored form; quoting it again would make the
  // quotes part of the value.
  if (!text.empty() && text.front() == '"') {
    return std::string(text);
  }
  // From code, an empty text becomes a pair of quotes. From a file it stays empty, which leaves a
  // brace group without a name unnamed.
  const bool quote = fromCode ? (text.empty() || NeedsQuotes(text)) : text.find(' ') != std::string_view::npos;
  if (!quote) {
    return std::string(text);
  }
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted += '"';
  quoted += text;
  quoted += '"';
  return quoted;
}

std::string RealText(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%f", value);
  // snprintf returns the length it needed even when the buffer is too small, so n then sizes the
  // second try. A value such as 1e300 has 301 integral digits and takes that path; 0.5 gives
  // "0.500000" at once.
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
    return std::string(buffer, static_cast<std::size_t>(n));
  }
  // Large magnitudes print every integral digit.
  std::string text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%f", value);
  text.resize(text.size() - 1);
  return text;
}

// Valid UTF-8 is read as UTF-8 (this program writes its files so); anything
// else is taken for Shift_JIS, as older files are. ASCII is both.
bool IsStrictUtf8(const unsigned char* p, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    const unsigned char b = p[i];
    std::size_t n = 0;
    if (b < 0x80) {
      n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      n = 4;
    } else {
      return false;
    }
    // Comparing with what remains keeps the loop below inside the text when a sequence is cut off
    // at the end.
    if (n > length - i) {
      return false;
    }
    for (std::size_t k = 1; k < n; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        return false;
      }
    }
    i += n;
  }
  return true;
}

void TrimSpaces(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  const std::size_t last = text.find_last_not_of(' ');
  // The tail goes first, because erasing the front would shift the index held in last.
  text.erase(last + 1);
  text.erase(0, first);
}

}  // namespace

// ---- construction ---------------------------------------------------------

Tag::Tag() = default;
// A null name becomes an empty one, since std::string must not be built from a null pointer.
Tag::Tag(const char* name) : name_(name ? name : "") {}
Tag::Tag(const std::string& name) : name_(name) {}
Tag::Tag(const char* name, const char* value) : Tag(name) { AddValue(value); }
Tag::Tag(const char* name, const std::string& value) : Tag(name) { AddValue(value); }
Tag::Tag(const char* name, bool value) : Tag(name) { AddValue(value); }
Tag::Tag(const char* name, double value) : Tag(name) { AddValue(value); }
Tag::Tag(const char* name, float value) : Tag(name) { AddValue(value); }
Tag::Tag(const char* name, float v0, float v1, float v2, float v3) : Tag(name) {
  AddValue(v0);
  AddValue(v1);
  AddValue(v2);
  AddValue(v3);
}
Tag::Tag(const char* name, int v0) : Tag(name) { AddValue(v0); }
Tag::Tag(const char* name, int v0, int v1) : Tag(name) {
  AddValue(v0);
  AddValue(v1);
}
Tag::Tag(const char* name, int v0, int v1, int v2) : Tag(name) {
  AddValue(v0);
  AddValue(v1);
  AddValue(v2);
}
Tag::Tag(const char* name, int v0, int v1, int v2, int v3) : Tag(name) {
  AddValue(v0);
  AddValue(v1);
  AddValue(v2);
  AddValue(v3);
}
Tag::Tag(const char* name, Tag&& child) : Tag(name) { AddChild(std::move(child)); }
Tag::Tag(const char* name, Tag&& c0, Tag&& c1, Tag&& c2, Tag&& c3) : Tag(name) {
  AddChild(std::move(c0));
  AddChild(std::move(c1));
  AddChild(std::move(c2));
  AddChild(std::move(c3));
}

// A moved-from string has an unspecified value, so it is cleared to leave the source with an empty
// name.
Tag::Tag(Tag&& other) noexcept : Base(std::move(other)), name_(std::move(other.name_)) { other.name_.clear(); }

Tag::~Tag() = default;

Tag::Ptr Tag::Make(std::string_view name) {
  Ptr tag = std::allocate_shared<Tag>(VTR::Core::zzz_::alloc_ex<Tag, VTR::Core::Factory<Tag>>(), std::string(name));
  // The handle exists only after allocation, so a constructor could not store it. ParseChildren
  // later gets it through GetThis to attach the node to a parent.
  tag->SetThis(tag);
  return tag;
}

Tag& Tag::SetName(std::string_view name) {
  name_.assign(name.data(), name.size());
  return *this;
}

// ---- building -------------------------------------------------------------

Tag::Ptr Tag::AddValue(const std::string& value) {
  Ptr tag = Make(ValueName(value, true));
  AddChild(tag);
  return tag;
}

// Without this overload a string literal would go to the bool one, as a pointer converts to bool
// in preference to std::string. Null is stored as an empty value.
Tag::Ptr Tag::AddValue(const char* value) { return AddValue(std::string(value ? value : "")); }
Tag::Ptr Tag::AddValue(bool value) {
  Ptr tag = Make(value ? "true" : "false");
  AddChild(tag);
  return tag;
}
Tag::Ptr Tag::AddValue(double value) {
  Ptr tag = Make(RealText(value));
  AddChild(tag);
  return tag;
}
Tag::Ptr Tag::AddValue(float value) { return AddValue(static_cast<double>(value)); }
Tag::Ptr Tag::AddValue(int value) {
  Ptr tag = Make(std::to_string(value));
  AddChild(tag);
  return tag;
}

// The tag's contents move into a new shared node, so the caller's object is not the one in the
// tree; later changes must go through the returned pointer.
Tag::Ptr Tag::AddChild(Tag&& tag) {
  Ptr node = std::allocate_shared<Tag>(VTR::Core::zzz_::alloc_ex<Tag, VTR::Core::Factory<Tag>>(), std::move(tag));
  node->SetThis(node);
  Base::AddChild(node);
  return node;
}

// With a null parent the tag is still created and returned, unattached.
Tag::Ptr Tag::CreateChild(const Ptr& parent, std::string_view name) {
  Ptr tag = Make(name);
  if (parent) {
    parent->AddChild(tag);
  }
  return tag;
}

Tag::Ptr Tag::CreateChild(Tag& parent, std::string_view name) {
  Ptr tag = Make(name);
  parent.AddChild(tag);
  return tag;
}

// ---- reading values -------------------------------------------------------

bool Tag::GetStringValue(std::string& out, const Tag& tag) {
  const Ptr first = tag.GetFirstChild();
  if (!first) {
    return false;
  }
  std::string text = first->GetName();
  if (!text.empty() && text.front() == '"' && text.back() == '"') {
    text.pop_back();
    // A name that is a single quote is both front and back, so nothing is left to erase after
    // pop_back.
    if (!text.empty()) {
      text.erase(0, 1);
    }
  }
  out = std::move(text);
  return true;
}

bool Tag::GetStringValue(std::string& out, const Ptr& tag) { return tag && GetStringValue(out, *tag); }

bool Tag::TextToInt(std::string_view text, int& out) {
  // strtol needs a terminated text, which a string_view does not promise, hence the copy.
  const std::string s(text);
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  // No digits, or a number outside int, fails and leaves out unchanged: "3000000000" is refused.
  // Where long is as wide as int, ERANGE catches this; where it is wider, the two comparisons do.
  // Text after the digits is ignored, so "12abc" gives 12.
  if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

bool Tag::TextToFloat(std::string_view text, float& out) {
  const std::string s(text);
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  // strtof applies the range of float itself, so "1e50" sets ERANGE here although it would fit a
  // double.
  const float value = std::strtof(begin, &end);
  if (end == begin || errno == ERANGE) {
    return false;
  }
  out = value;
  return true;
}

bool Tag::TextToDouble(std::string_view text, double& out) {
  const std::string s(text);
  const char* begin = s.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (end == begin || errno == ERANGE) {
    return false;
  }
  out = value;
  return true;
}

bool Tag::GetIntValue(int& out) const {
  const Ptr first = GetFirstChild();
  // The stored name is used as it is, so a value kept in quotes fails to convert: the quote comes
  // before any digit.
  return first && TextToInt(first->GetName(), out);
}

bool Tag::GetFloatValue(float& out) const {
  const Ptr first = GetFirstChild();
  return first && TextToFloat(first->GetName(), out);
}

bool Tag::GetDoubleValue(double& out) const {
  const Ptr first = GetFirstChild();
  return first && TextToDouble(first->GetName(), out);
}

bool Tag::GetBoolValue(bool& out) const {
  const Ptr first = GetFirstChild();
  if (!first) {
    return false;
  }
  // Any other text, "True" and "1" included, reads as false and still returns true; only a missing
  // child is a failure.
  out = first->GetName() == "true";
  return true;
}

// ---- children -------------------------------------------------------------

Tag::ChildIterator Tag::ChildIterator::End(const Ptr& first) {
  Ptr last = first;
  while (last) {
    Ptr next = last->Next();
    if (!next) {
      break;
    }
    last = std::move(next);
  }
  return {last, 1};
}

Tag::ChildIterator& Tag::ChildIterator::operator++() {
  if (step_ == 0) {
    Ptr next = node_ ? node_->Next() : nullptr;
    if (next) {
      node_ = std::move(next);
    } else {
      step_ = 1;
    }
  } else {
    // Steps beyond the end are counted, not ignored, so such an iterator differs from the end
    // position.
    ++step_;
  }
  return *this;
}

Tag::ChildRange Tag::Children() const {
  const Ptr first = GetFirstChild();
  if (!first) {
    return {};
  }
  return {ChildIterator::Begin(first), ChildIterator::End(first)};
}

// ---- writing --------------------------------------------------------------

std::string& Tag::Write(std::string& out, bool trailingLineFeed, int indent) const {
  const std::size_t tabs = indent > 0 ? static_cast<std::size_t>(indent) : 0;
  const Ptr first = GetFirstChild();
  // A childless tag is just its name, and returns before the trailing line feed is considered.
  if (!first) {
    out.append(tabs, '\t');
    out += name_;
    return out;
  }
  bool multiLine = false;
  // One child with children of its own is enough to put all of them on separate lines. Otherwise
  // the tag stays on one line, as in name{ a,b }.
  for (Ptr c = first; c; c = c->Next()) {
    if (c->GetFirstChild()) {
      multiLine = true;
      break;
    }
  }
  out.append(tabs, '\t');
  if (!name_.empty()) {
    out += name_;
    out += '{';
  }
  out += multiLine ? '\n' : ' ';
  for (Ptr c = first; c;) {
    Ptr next = c->Next();
    // Children get no trailing line feed, because the comma must follow them directly; the line
    // break is added here after it. On a single line they get no indent either.
    c->Write(out, false, multiLine ? indent + 1 : 0);
    if (next) {
      out += ',';
    }
    if (multiLine) {
      out += '\n';
    }
    c = std::move(next);
  }
  if (!name_.empty()) {
    if (multiLine) {
      out.append(tabs, '\t');
      out += '}';
    } else {
      out += " }";
    }
  }
  if (trailingLineFeed) {
    out += '\n';
  }
  return out;
}

std::string Tag::Write(bool trailingLineFeed, int indent) const {
  std::string out;
  Write(out, trailingLineFeed, indent);
  return out;
}

std::string Tag::ToString() const { return Write(true, 0); }

// ---- reading text ---------------------------------------------------------

// Appends after the last child known to the reader, which spares AddChild its
// walk to the end of the list; the links come out the same.
Tag::Ptr Tag::AppendChild(const Ptr& child, Ptr& lastChild) {
  // lastChild must be empty or the true last child of this tag, and is moved on to the new one.
  // While it is empty, the child goes through Base::AddChild.
  if (lastChild) {
    lastChild->InsertAfter(child);
  } else {
    Base::AddChild(child);
  }
  lastChild = child;
  return child;
}

std::vector<Tag::Ptr> Tag::Parse(const std::string& text) { return Parse(text.data(), text.size()); }

std::vector<Tag::Ptr> Tag::Parse(const char* text, std::size_t length) {
  std::size_t stoppedAt = 0;
  std::vector<Ptr> result = ParseReadable(text, length, stoppedAt);
  // All or nothing: tags read before the failure are dropped here, while ParseReadable returns
  // them together with the place where reading stopped.
  if (stoppedAt != length) return {};
  return result;
}

std::vector<Tag::Ptr> Tag::ParseReadable(const std::string& text, std::size_t& stoppedAt) {
  return ParseReadable(text.data(), text.size(), stoppedAt);
}

std::vector<Tag::Ptr> Tag::ParseReadable(const char* text, std::size_t length, std::size_t& stoppedAt) {
  std::vector<Ptr> result;
  // The root lives only for this call; the top-level tags stay linked to
  // one another as siblings.
  Tag root;
  Ptr last;
  if (text == nullptr) length = 0;
  stoppedAt = length;
  ParseTopLevel(text, length, &stoppedAt, [&](const Ptr& tag) {
    root.AppendChild(tag, last);
    result.push_back(tag);
    return true;
  });
  return result;
}

bool Tag::ParseTopLevel(const char* text, std::size_t length, std::size_t* stoppedAt, TopLevelSink sink,
                        void* context) {
  // Set to full success first, so only stop has to change it. The pointer may be null when the
  // caller does not need the position.
  if (stoppedAt) *stoppedAt = text == nullptr ? 0 : length;
  if (text == nullptr || length == 0) {
    return true;
  }
  // Where the tag being read begins.
  std::size_t start = 0;
  // start is captured by reference, so the position reported is that of the tag being read at the
  // time of the failure, and not of the token that caused it.
  const auto stop = [&] {
    if (stoppedAt) *stoppedAt = start;
    return false;
  };
  try {
    // The encoding is decided once for the whole text: a single malformed sequence makes all of it
    // read as Shift_JIS.
    const bool utf8 = IsStrictUtf8(reinterpret_cast<const unsigned char*>(text), length);
    Lex lex(text, length, utf8 ? Lex::UTF8 : Lex::ShiftJIS, false);
    lex.SetupTagSyntax();

    // A top-level tag is complete when the next one starts: braces right
    // after its closing one still belong to it.
    Ptr current;
    Lex::Token token;
    std::size_t before = lex.GetOffset();
    while (lex.NextToken(token, false)) {
      if (token.kind == Lex::Word || token.kind == Lex::Quoted) {
        // The previous tag is delivered before start moves on, so a refusal by the sink reports
        // the start of the refused tag.
        if (current && !sink(context, current)) {
          return stop();
        }
        start = before;
        current = Make(token.text);
      } else if (token.kind == '{' && current) {
        if (!current->ParseInside(lex, 1)) {
          return stop();
        }
      }
      before = lex.GetOffset();
    }
    // No further name follows the last tag to complete it, so it is delivered here.
    if (current && !sink(context, current)) return stop();
    return true;
  } catch (...) {
    // Out of memory on a huge text.
    return stop();
  }
}

bool Tag::ParseChildren(const Ptr& parent, LexicalAnalysis& lex) {
  // The tag is attached before reading and stays attached if reading fails, along with the
  // children read up to then. The lexer must already be past the opening brace, since ParseInside
  // only looks for the closing one.
  if (parent && parent.get() != this) {
    if (Ptr self = GetThis()) {
      parent->AddChild(self);
    }
  }
  try {
    return ParseInside(lex, 1);
  } catch (...) {
    return false;
  }
}

bool Tag::ParseInside(LexicalAnalysis& lex, int depth) {
  // Each nested brace is one more recursive call, so this limit bounds the use of the stack on
  // deeply nested text.
  if (depth > kMaxDepth) {
    return false;
  }
  // Starting from the present last child lets a second brace group after the same tag add to the
  // children of the first.
  Ptr last = ChildIterator::End(GetFirstChild()).operator*();
  std::string value;
  Lex::Token token;
  for (;;) {
    if (!lex.NextToken(token, false)) {
      return false;  // the text ended inside braces
    }
    switch (token.kind) {
      case Lex::Blank:
        // Blanks before a value are dropped and those inside it kept; TrimSpaces takes off the
        // spaces at its end. Thus { a b, c } gives the children "a b", stored in quotes, and c.
        if (!value.empty()) {
          value += token.text;
        }
        break;
      case Lex::Newline:
        break;
      case Lex::Quoted:
        // Putting the quotes back lets ValueName leave the text as it is, and makes an explicit
        // empty value non-empty here, so it is not skipped below.
        value += '"';
        value += token.text;
        value += '"';
        break;
      case Lex::OpenQuote:
      case Lex::OpenComment:
      case 0:
        return false;
      case '}':
      case ',':
      case ';':
        TrimSpaces(value);
        // Nothing is pending after a nested closing brace or between two separators, and no child
        // must be made then.
        if (!value.empty()) {
          AppendChild(Make(ValueName(value, false)), last);
          ++valueCount_;
          value.clear();
        }
        if (token.kind == '}') {
          return true;
        }
        break;
      case '{': {
        // The text gathered so far names a child with its own contents, which the recursive call
        // reads up to the matching brace. Such children are not added to valueCount_ here.
        Ptr child = AppendChild(Make(ValueName(value, false)), last);
        if (!child->ParseInside(lex, depth + 1)) {
          return false;
        }
        value.clear();
        break;
      }
      default:
        value += token.text;
        break;
    }
  }
}

}  // namespace VTR::Core::zzz
