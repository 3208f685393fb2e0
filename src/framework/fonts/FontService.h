#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fw {

// One installed face as the font configuration lists it. Texts are UTF-8; a face without
// a full name (or PostScript name) has "" there.
struct FontFace {
  std::filesystem::path File;
  int32_t FaceIndex = 0;
  std::string FullName;
  std::string PostScriptName;
  std::string Family;
  std::string Style;
  // fontconfig's name of the file format: "TrueType", "CFF", "Type 1", ...
  std::string Format;
  // Further full names the face carries (fontconfig lists some faces under several).
  std::vector<std::string> OtherFullNames;
  // Further family names the face carries.
  std::vector<std::string> OtherFamilies;
};

// Where a found face lies: its file and the face's index in it. An empty file means none.
struct FontLocation {
  std::filesystem::path File;
  int32_t FaceIndex = 0;
};

// The installed fonts: a list of faces, searched by name. A face is answered by a handle,
// its position in the list counted from 1; 0 means none. The base class lists fontconfig's
// faces; a test derives from it and answers its own list.
//
// Threads: one service may be asked from several threads at once (FindFromName,
// FileSpecification, SystemVersion, ListFaces); the list is made once, by whichever thread
// asks first. Install and Scope replace the service itself and must not run while another
// thread uses it.
class FontService {
public:
  virtual ~FontService();

  // Every installed face, listed once per service and kept.
  virtual std::vector<FontFace> ListFaces();

  // The face of that name: a full name first (ASCII letters compared without case), then
  // the PostScript name, then family and style joined by a blank, for faces without a full
  // name and then for the others. Of several faces of one name a TrueType ".ttf" file wins,
  // then the smallest path. Only faces in files the PDF font reader takes are answered
  // (".ttf", ".otf", ".dfont", suitcases with their sidecar): a Type 1 file, a collection or
  // a bitmap font of the name is passed over, as if it were not installed.
  // Never a substitute, with one exception: the five standard PDF families ("Times",
  // "Helvetica", "Courier", "Symbol", "Zapf Dingbats", alone or followed by a blank and a
  // style such as "Bold Italic"), which no Linux face is named after, are also found as the
  // desktop finds them: a face of a family that StandardFamilyAliases names, with that
  // style ("Regular", "Roman", "Book" or "Normal" for none), a TrueType face before a CFF
  // one, an earlier alias before a later one. Other names answer 0 when no face carries them.
  virtual int32_t FindFromName(const std::string& name);

  // The file of a face; an empty location for a handle that names no face.
  virtual FontLocation FileSpecification(int32_t handle);

  // The system version in Gestalt's form ("sysv", 0x1050 for 10.5), or none when the
  // platform cannot tell. The font lookup asks no font service on a system of 1000 or less.
  virtual std::optional<int32_t> SystemVersion();

  // The families the font configuration puts in the place of a standard family, in its
  // order: those bound to the name strongly (its metric-compatible stand-ins), never the
  // weak fallbacks that any family gets. Asked once per family and kept.
  virtual std::vector<std::string> StandardFamilyAliases(const std::string& family);

  static FontService& Current();
  // Puts a replacement in place and answers the one it replaces; nullptr brings back the
  // real service.
  static std::unique_ptr<FontService> Install(std::unique_ptr<FontService> replacement);

  // Installs a replacement for a scope (a test) and restores the previous one on every way out.
  class Scope {
  public:
    explicit Scope(std::unique_ptr<FontService> replacement) : mPrevious(Install(std::move(replacement))) {}
    ~Scope() { Install(std::move(mPrevious)); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    std::unique_ptr<FontService> mPrevious;
  };

protected:
  // The kept list (made by ListFaces at the first need, once, whichever thread needs it).
  const std::vector<FontFace>& Faces();

private:
  int32_t findStandardFace(const std::string& name);

  std::once_flag mFacesMade;
  std::vector<FontFace> mFaces;
  std::mutex mAliasesLock;
  std::map<std::string, std::vector<std::string>> mAliases;
};

}  // namespace fw
