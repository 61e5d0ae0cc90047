// Face names to font files. fontconfig alone maps the Windows names to a
// font without Japanese glyphs, so the usual ones are mapped here first.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cwctype>
#include <mutex>

#include "platform/gdi/internal.h"
#include "platform/crt.h"
#include "platform/kernel.h"

namespace pel::zzz_ {
namespace {

// Full-width letters and the ideographic space as their ASCII forms, ASCII
// upper case: "ＭＳ ゴシック", "MS ゴシック" and "ms ゴシック" are one name.
std::wstring Normalise(const std::wstring& face) {
  std::wstring out;
  for (wchar_t c : face) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<wchar_t>(c - 0xFF01 + 0x21);
    if (c == 0x3000) c = L' ';
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    out += c;
  }
  return out;
}

struct FaceAlias {
  const wchar_t* name;  // normalised
  const char* family;
};

const FaceAlias kAliases[] = {
    {L"MS ゴシック", "IPAGothic"}, {L"MS GOTHIC", "IPAGothic"},   {L"MS Pゴシック", "IPAPGothic"},
    {L"MS PGOTHIC", "IPAPGothic"}, {L"MS 明朝", "IPAMincho"},     {L"MS MINCHO", "IPAMincho"},
    {L"MS P明朝", "IPAPMincho"},   {L"MS PMINCHO", "IPAPMincho"},
};

bool HasJapanese(FcPattern* font) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  return FcCharSetHasChar(chars, 0x65E5) && FcCharSetHasChar(chars, 0x3042);  // 日, あ
}

bool FamilyIs(FcPattern* font, const char* family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  }
  return false;
}

// The best match for family (may be null) and lang=ja; null when none.
FcPattern* Match(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  if (family != nullptr && *family != '\0')
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return font;
}

FontFile FileOf(FcPattern* font) {
  FontFile f;
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) f.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(font, FC_INDEX, 0, &f.index);
  f.japanese = HasJapanese(font);
  return f;
}

}  // namespace

FontFile ResolveFace(const std::wstring& face) {
  static std::mutex lock;  // fontconfig's default configuration is not thread-safe to build
  std::lock_guard<std::mutex> guard(lock);
  static const bool ready = FcInit() == FcTrue;
  if (!ready) return {};

  const std::wstring name = Normalise(face);
  const char* alias = nullptr;
  for (const FaceAlias& a : kAliases) {
    if (name == a.name) alias = a.family;
  }
  FontFile found;
  if (alias != nullptr) {
    if (FcPattern* font = Match(alias)) {
      if (FamilyIs(font, alias)) found = FileOf(font);
      FcPatternDestroy(font);
    }
  } else if (FcPattern* font = Match(pel::Utf16ToUtf8(face).c_str())) {
    found = FileOf(font);
    FcPatternDestroy(font);
  }
  if (found.japanese) return found;
  // The named font is missing or has no Japanese: any Japanese font.
  if (FcPattern* font = Match(nullptr)) {
    FontFile any = FileOf(font);
    FcPatternDestroy(font);
    if (any.japanese || found.path.empty()) found = any;
  }
  if (!found.japanese) {
    static bool said = false;
    if (!said) {
      said = true;
      const char* line = "gdi: no Japanese font is installed; Japanese text draws as boxes (install fonts-ipafont)\n";
      OutputDebugStringA(line);
      std::fputs(line, stderr);
    }
  }
  return found;
}

}  // namespace pel::zzz_
