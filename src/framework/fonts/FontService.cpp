#include "framework/fonts/FontService.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <string_view>
#include <tuple>

namespace fw {

namespace {

// The system this desktop stands for in the font lookup's version check: a Mac OS X 10.5,
// the kind of system on which the lookup asks the font services at all.
constexpr int32_t kSystemVersion = 0x1050;

std::unique_ptr<FontService>& installedService() {
  static std::unique_ptr<FontService> service = std::make_unique<FontService>();
  return service;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool isTrueTypeFile(const FontFace& face) {
  std::string extension = face.File.extension().string();
  return face.Format == "TrueType" && equalsIgnoringAsciiCase(extension, ".ttf");
}

// Whether the PDF font reader takes the face's file: an sfnt file (".ttf", ".otf"), a
// ".dfont", or a suitcase (no extension, or ".suit") whose resource fork lies in its
// AppleDouble sidecar. Type 1 files, collections and bitmap fonts it refuses, so a lookup
// that answered one would answer a face that cannot be loaded.
bool isReadableFontFile(const FontFace& face) {
  const std::string extension = face.File.extension().string();
  for (const char* taken : {".ttf", ".otf", ".dfont"})
    if (equalsIgnoringAsciiCase(extension, taken)) return true;
  if (!extension.empty() && !equalsIgnoringAsciiCase(extension, ".suit")) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(face.File.parent_path() / ("._" + face.File.filename().string()), error);
}

// The PDF families every reader knows without the font program; no Linux face is named so.
constexpr std::array<std::string_view, 5> kStandardFamilies = {"Times", "Helvetica", "Courier", "Symbol",
                                                               "Zapf Dingbats"};

// What a face of a standard family's stand-in is read as: TrueType before the CFF-flavoured
// sfnt; other formats (Type 1, bitmaps) are not sfnt files at all.
std::optional<int> standInFormatRank(const FontFace& face) {
  if (isTrueTypeFile(face)) return 0;
  const std::string extension = face.File.extension().string();
  if (face.Format == "TrueType") return 1;
  if (face.Format == "CFF" && equalsIgnoringAsciiCase(extension, ".otf")) return 2;
  return std::nullopt;
}

// A style asked for as none, "Regular" or "Roman" is the upright face of normal weight,
// whichever word its family uses for it.
bool isPlainStyle(const std::string& style) {
  for (const char* word : {"", "Regular", "Roman", "Book", "Normal"})
    if (equalsIgnoringAsciiCase(style, word)) return true;
  return false;
}

bool hasStyle(const FontFace& face, const std::string& wanted) {
  return isPlainStyle(wanted) ? isPlainStyle(face.Style) : equalsIgnoringAsciiCase(face.Style, wanted);
}

std::string patternText(FcPattern* pattern, const char* object, int index = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || value == nullptr) return "";
  return reinterpret_cast<const char*>(value);
}

bool hasFullName(const FontFace& face, const std::string& wanted) {
  if (!face.FullName.empty() && equalsIgnoringAsciiCase(face.FullName, wanted)) return true;
  for (const auto& other : face.OtherFullNames)
    if (equalsIgnoringAsciiCase(other, wanted)) return true;
  return false;
}

// Frees fontconfig's objects on every way out.
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ConfigDeleter {
  void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};

}  // namespace

FontService::~FontService() = default;

std::vector<FontFace> FontService::ListFaces() {
  std::vector<FontFace> faces;
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
      FC_FILE, FC_INDEX, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, FC_FONTFORMAT, nullptr));
  // A configuration of our own, let go after the listing: fontconfig's process-wide one
  // would stay allocated until the program ends.
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!pattern || !objects || !config) return faces;
  std::unique_ptr<FcFontSet, FontSetDeleter> list(FcFontList(config.get(), pattern.get(), objects.get()));
  if (!list) return faces;
  for (int i = 0; i < list->nfont; ++i) {
    FcPattern* font = list->fonts[i];
    FontFace face;
    face.File = patternText(font, FC_FILE);
    if (face.File.empty()) continue;
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) face.FaceIndex = index;
    face.FullName = patternText(font, FC_FULLNAME);
    for (int n = 1; !patternText(font, FC_FULLNAME, n).empty(); ++n)
      face.OtherFullNames.push_back(patternText(font, FC_FULLNAME, n));
    face.PostScriptName = patternText(font, FC_POSTSCRIPT_NAME);
    face.Family = patternText(font, FC_FAMILY);
    for (int n = 1; !patternText(font, FC_FAMILY, n).empty(); ++n)
      face.OtherFamilies.push_back(patternText(font, FC_FAMILY, n));
    face.Style = patternText(font, FC_STYLE);
    face.Format = patternText(font, FC_FONTFORMAT);
    faces.push_back(std::move(face));
  }
  return faces;
}

const std::vector<FontFace>& FontService::Faces() {
  std::call_once(mFacesMade, [this] { mFaces = ListFaces(); });
  return mFaces;
}

int32_t FontService::FindFromName(const std::string& name) {
  const std::vector<FontFace>& faces = Faces();
  using NameOf = bool (*)(const FontFace&, const std::string&);
  const NameOf rules[] = {
      [](const FontFace& face, const std::string& wanted) { return hasFullName(face, wanted); },
      [](const FontFace& face, const std::string& wanted) {
        return !face.PostScriptName.empty() && equalsIgnoringAsciiCase(face.PostScriptName, wanted);
      },
      [](const FontFace& face, const std::string& wanted) {
        return face.FullName.empty() && equalsIgnoringAsciiCase(face.Family + " " + face.Style, wanted);
      },
      // A face whose full name leaves out its style word ("Nimbus Roman" for the regular
      // face) still carries that word as its style.
      [](const FontFace& face, const std::string& wanted) {
        return !face.FullName.empty() && equalsIgnoringAsciiCase(face.Family + " " + face.Style, wanted);
      },
  };
  for (NameOf matches : rules) {
    const FontFace* best = nullptr;
    size_t bestIndex = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      const FontFace& face = faces[i];
      if (!matches(face, name) || !isReadableFontFile(face)) continue;
      auto rank = [](const FontFace& f) { return std::make_tuple(!isTrueTypeFile(f), f.File.native(), f.FaceIndex); };
      if (best == nullptr || rank(face) < rank(*best)) {
        best = &face;
        bestIndex = i;
      }
    }
    if (best != nullptr) return static_cast<int32_t>(bestIndex + 1);
  }
  return findStandardFace(name);
}

int32_t FontService::findStandardFace(const std::string& name) {
  for (const std::string_view family : kStandardFamilies) {
    std::string style;
    if (name == family) {
      style.clear();
    } else if (name.size() > family.size() + 1 && name.compare(0, family.size(), family) == 0 &&
               name[family.size()] == ' ') {
      style = name.substr(family.size() + 1);
    } else {
      continue;
    }
    std::vector<std::string> aliases;
    {
      const std::lock_guard<std::mutex> lock(mAliasesLock);
      auto known = mAliases.find(std::string(family));
      if (known == mAliases.end())
        known = mAliases.emplace(std::string(family), StandardFamilyAliases(std::string(family))).first;
      aliases = known->second;
    }
    const std::vector<FontFace>& faces = Faces();
    std::optional<std::tuple<int, size_t, std::string, int32_t>> bestRank;
    size_t bestIndex = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      const FontFace& face = faces[i];
      const std::optional<int> format = standInFormatRank(face);
      if (!format || !isReadableFontFile(face) || !hasStyle(face, style)) continue;
      std::optional<size_t> alias;
      for (size_t a = 0; a < aliases.size() && !alias; ++a) {
        if (equalsIgnoringAsciiCase(face.Family, aliases[a])) alias = a;
        for (const auto& other : face.OtherFamilies)
          if (!alias && equalsIgnoringAsciiCase(other, aliases[a])) alias = a;
      }
      if (!alias) continue;
      auto rank = std::make_tuple(*format, *alias, face.File.native(), face.FaceIndex);
      if (!bestRank || rank < *bestRank) {
        bestRank = rank;
        bestIndex = i;
      }
    }
    return bestRank ? static_cast<int32_t>(bestIndex + 1) : 0;
  }
  return 0;
}

std::vector<std::string> FontService::StandardFamilyAliases(const std::string& family) {
  std::vector<std::string> aliases;
  std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfig());
  std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
  if (!config || !pattern) return aliases;
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern)) return aliases;
  FcValue value;
  FcValueBinding binding;
  for (int n = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, n, &value, &binding) == FcResultMatch; ++n) {
    // Weak bindings are the generic fallbacks (a sans-serif face for anything unknown).
    if (binding == FcValueBindingWeak || value.type != FcTypeString) continue;
    const std::string name = reinterpret_cast<const char*>(value.u.s);
    if (std::find(aliases.begin(), aliases.end(), name) == aliases.end()) aliases.push_back(name);
  }
  return aliases;
}

FontLocation FontService::FileSpecification(int32_t handle) {
  const std::vector<FontFace>& faces = Faces();
  if (handle < 1 || static_cast<size_t>(handle) > faces.size()) return {};
  const FontFace& face = faces[static_cast<size_t>(handle - 1)];
  return FontLocation{face.File, face.FaceIndex};
}

std::optional<int32_t> FontService::SystemVersion() { return kSystemVersion; }

FontService& FontService::Current() { return *installedService(); }

std::unique_ptr<FontService> FontService::Install(std::unique_ptr<FontService> replacement) {
  if (!replacement) replacement = std::make_unique<FontService>();
  std::swap(replacement, installedService());
  return replacement;
}

}  // namespace fw
