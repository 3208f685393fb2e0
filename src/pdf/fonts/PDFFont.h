#pragma once

#include <cstdint>
#include <string>

#include "pdf/foundation/PDFObject.h"

// One installed TrueType face as the PDF classes see it, named by a family name and two
// style flags. The constructor looks the face up by full name, family name followed by a
// fixed series of style words; the flags end as those of the face found. In a page's
// resources the font is named by its PostScript name ("" until its data is loaded), and
// whoever puts a font into a page's resources enters it into the write list as well.
class PDFFont : public PDFObject {
public:
  // Stores the name and flags, then looks the face up: PDFDocumentException 7 when none fits.
  PDFFont(const std::string& name, bool bold, bool italic);

  virtual bool Bold();
  virtual std::string FontName();
  virtual bool Italic();
  // Equal family names (byte for byte) and equal flags, as the lookup left them.
  virtual bool Matches(const std::shared_ptr<PDFFont>& other);
  virtual std::string PostScriptName();
  // The font service's handle of the face found; never 0 once constructed.
  virtual int32_t ATSFontHandle();
  virtual double SpaceWidth();
  // Whether the found face's file exists.
  virtual bool LocateFontFile_();

protected:
  // A font whose face is supplied otherwise: no lookup is made. For stand-ins in tests of
  // the objects that hold fonts.
  PDFFont() = default;

  // One of the five standard PDF families: "Times", "Helvetica", "Courier", "Symbol",
  // "Zapf Dingbats".
  virtual bool IsStandardFont();
  // The standard PostScript name of the family and flags ("Times-BoldItalic", "ZapfDingbats").
  virtual std::string MakeStandardFontPostScriptName();
  // The lookup the constructor runs.
  virtual void FindATSFontHandle();

  bool mBold = false;
  std::string mFontName;
  bool mItalic = false;
  int64_t mByteOffset = 0;
  std::string mPostScriptFontName;
  int32_t mATSFontHandle = 0;
  int32_t mObjectIndex = 0;
  double mSpaceWidth = 0.0;

private:
  // Asks the font service for the family name with the suffix; true when a face was found.
  bool query(const char* suffix);
};
