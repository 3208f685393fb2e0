#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/fonts/FontService.h"
#include "pdf/fonts/PDFFont.h"

namespace fonttest {

// A font service over a given list of faces, with the real matching rules; it remembers
// every name asked for.
class FakeFontService : public fw::FontService {
public:
  explicit FakeFontService(std::vector<fw::FontFace> faces, std::optional<int32_t> version = 0x1050)
      : mFaceList(std::move(faces)), mVersion(version) {}

  std::vector<fw::FontFace> ListFaces() override { return mFaceList; }
  int32_t FindFromName(const std::string& name) override {
    Queries.push_back(name);
    return FontService::FindFromName(name);
  }
  std::optional<int32_t> SystemVersion() override { return mVersion; }

  std::vector<std::string> Queries;

private:
  std::vector<fw::FontFace> mFaceList;
  std::optional<int32_t> mVersion;
};

// Faces of those full names, each in a ".ttf" file named after it.
inline std::vector<fw::FontFace> FacesNamed(const std::vector<std::string>& fullNames,
                                            const std::filesystem::path& folder = "/fonts") {
  std::vector<fw::FontFace> faces;
  for (const auto& name : fullNames)
    faces.push_back({folder / (name + ".ttf"), 0, name, "", "", "", "TrueType", {}, {}});
  return faces;
}

// Installs a fake font service for a test's scope and keeps a handle on it.
class FakeFontScope {
public:
  explicit FakeFontScope(std::vector<fw::FontFace> faces, std::optional<int32_t> version = 0x1050)
      : mService(new FakeFontService(std::move(faces), version)),
        mScope(std::unique_ptr<fw::FontService>(mService)) {}
  FakeFontService& Service() { return *mService; }

private:
  FakeFontService* mService;
  fw::FontService::Scope mScope;
};

// A font as the lookup leaves it; its place in a PDF file plays no part in these tests, and
// the protected operations of the lookup are reached from here.
class LookedUpFont : public PDFFont {
public:
  using PDFFont::PDFFont;
  std::string GetPDFCode_(int64_t) override { return ""; }
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) override {
    mObjectIndex = AppendTo(objects);
  }
  int32_t GetObjectIndex_() override { return mObjectIndex; }
  int64_t GetByteOffset_() override { return mByteOffset; }
  void ClearReferences_() override {}

  using PDFFont::IsStandardFont;
  using PDFFont::MakeStandardFontPostScriptName;
};

}  // namespace fonttest
