#pragma once

#include <memory>
#include <string>

#include "pdf/foundation/PDFContentBase.h"

class PDFFont;

namespace fonttest {

// Text on a page in one font, for the tests alone (the program places no text): it puts
// the font into its page's resources, enters the font into the write list with the page's
// embedding flag, and shows the text with Tf and one hexadecimal Tj. An embedded font is
// shown by glyph indices of its chosen subtable, a simple one by WinAnsiEncoding codes.
class FontTextContent : public PDFContentBase {
public:
  // The text is UTF-8; left and top are page units from the top left of the visible area,
  // top being the baseline.
  FontTextContent(std::shared_ptr<PDFFont> font, double size, double left, double top, std::string text);

  // The codes the Tj shows, as hexadecimal digits.
  std::string ShownCodes();

protected:
  void Event_AddObjects(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                        bool embedFonts) override;
  std::string Event_GetPDFCode(const PDFXObjectList& xobjects, double pageHeight,
                               const std::shared_ptr<PDFGraphicsState>& state) override;

private:
  std::shared_ptr<PDFFont> mFont;
  double mSize;
  double mLeft;
  double mTop;
  std::string mText;
  std::weak_ptr<PDFResourcesDictionary> mResources;
};

// The code points of UTF-8 text.
std::u32string CodePoints(const std::string& utf8);

}  // namespace fonttest
