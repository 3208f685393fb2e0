#include "pdf/fonts/PDFFont.h"

#include <algorithm>

#include "framework/fonts/FontService.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/fonts/PDFUtilFonts.h"

namespace {

// The font services are asked only on systems above this version (Gestalt's "sysv").
constexpr int32_t kLowestSystemVersion = 1000;

}  // namespace

PDFFont::PDFFont(const std::string& name, bool bold, bool italic) : mBold(bold), mFontName(name), mItalic(italic) {
  FindATSFontHandle();
}

bool PDFFont::Bold() { return mBold; }

std::string PDFFont::FontName() { return mFontName; }

bool PDFFont::Italic() { return mItalic; }

bool PDFFont::Matches(const std::shared_ptr<PDFFont>& other) {
  return other && FontName() == other->FontName() && Bold() == other->Bold() && Italic() == other->Italic();
}

std::string PDFFont::PostScriptName() { return mPostScriptFontName; }

int32_t PDFFont::ATSFontHandle() { return mATSFontHandle; }

double PDFFont::SpaceWidth() { return mSpaceWidth; }

bool PDFFont::query(const char* suffix) {
  mATSFontHandle = fw::FontService::Current().FindFromName(mFontName + suffix);
  return mATSFontHandle != 0;
}

void PDFFont::FindATSFontHandle() {
  const std::optional<int32_t> version = fw::FontService::Current().SystemVersion();
  if (version && *version > kLowestSystemVersion) {
    bool found = false;
    if (mBold && mItalic) {
      found = query(" Bold Italic") || query(" Bold Oblique") || query(" Italic") || query(" Oblique");
      if (!found) {
        mItalic = false;
        found = query(" Bold");
      }
    } else if (mBold) {
      found = query(" Bold");
    } else if (mItalic) {
      found = query(" Italic") || query(" Oblique");
    }
    if (!found) {
      mBold = false;
      mItalic = false;
      found = query("") || query(" Regular") || query(" Roman");
    }
  }
  if (mATSFontHandle == 0)
    throw PDFDocumentException("Could not find font \"" + mFontName + ".\"", PDFDocumentException::kFontNotFound);
}

bool PDFFont::IsStandardFont() {
  for (const char* family : {"Times", "Helvetica", "Courier", "Symbol", "Zapf Dingbats"})
    if (mFontName == family) return true;
  return false;
}

std::string PDFFont::MakeStandardFontPostScriptName() {
  std::string style;
  if (mFontName == "Times")
    style = mBold ? (mItalic ? "BoldItalic" : "Bold") : (mItalic ? "Italic" : "Roman");
  else if (mFontName == "Helvetica" || mFontName == "Courier")
    style = mBold ? (mItalic ? "BoldOblique" : "Bold") : (mItalic ? "Oblique" : "");
  std::string name = mFontName;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return style.empty() ? name : name + "-" + style;
}

bool PDFFont::LocateFontFile_() {
  auto item = PDFUtil::FSSpecToFolderItem(fw::FontService::Current().FileSpecification(mATSFontHandle));
  return item && item->Exists();
}
