#include "framework/fonts/FontService.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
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
    face.Style = patternText(font, FC_STYLE);
    face.Format = patternText(font, FC_FONTFORMAT);
    faces.push_back(std::move(face));
  }
  return faces;
}

const std::vector<FontFace>& FontService::Faces() {
  if (!mFaces) mFaces = ListFaces();
  return *mFaces;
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
  };
  for (NameOf matches : rules) {
    const FontFace* best = nullptr;
    size_t bestIndex = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
      const FontFace& face = faces[i];
      if (!matches(face, name)) continue;
      auto rank = [](const FontFace& f) { return std::make_tuple(!isTrueTypeFile(f), f.File.native(), f.FaceIndex); };
      if (best == nullptr || rank(face) < rank(*best)) {
        best = &face;
        bestIndex = i;
      }
    }
    if (best != nullptr) return static_cast<int32_t>(bestIndex + 1);
  }
  return 0;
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
