#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/Dictionary.h"
#include "pdf/foundation/PDFNumberedObject.h"
#include "pdf/foundation/PDFPageContentObject.h"
#include "pdf/foundation/PDFResourceFont.h"

// A page's resources: the procedure sets, the XObjects its content draws and its fonts.
// Neither the XObjects nor the fonts are entered into the write list here: the content
// objects enter their XObjects, and whoever puts a font into Fonts enters the font.
class PDFResourcesDictionary : public PDFNumberedObject {
public:
  // Empties both lists; the XObjects and fonts themselves are cleared as elements of the
  // write list.
  void ClearReferences_() override;

  // Entry i is named "/XObj" followed by i.
  PDFXObjectList XObjects;

  // Appends the XObject to XObjects, noting what it shows (for a picture's image, the
  // picture object), so that content showing the same finds it by XObjectsShowing without
  // asking every XObject of the page: a page of thousands of pictures would otherwise take
  // time in the square of their number.
  void AppendXObject(const std::shared_ptr<PDFXObject>& xobject, const void* shows);
  // The positions in XObjects, in order, of the XObjects appended by AppendXObject with that
  // note and still standing there.
  std::vector<size_t> XObjectsShowing(const void* shows) const;
  // Each font is named by its PostScript name; the keys are the filler's and not written.
  // Where two fonts share a PostScript name, the later one is named apart (see
  // FontResourceName); a font entered under several keys is named once.
  fw::Dictionary<std::string, std::shared_ptr<PDFResourceFont>> Fonts;

  // The name under which the font stands in these resources, as its content must select it
  // (Tf): its PostScript name, or for a later font of a name already taken that name with
  // "_" and a count appended (the first free of "_2", "_3", ...). "" for a font not in Fonts.
  // The names depend on the fonts entered so far, so ask once every font is in.
  std::string FontResourceName(const std::shared_ptr<PDFResourceFont>& font);

protected:
  // A none XObject or font raises fw::NilObjectException.
  std::string MakePDFCode() override;

private:
  // What AppendXObject noted: for each thing shown, where its XObjects were appended and
  // which they were (compared, never followed).
  std::unordered_map<const void*, std::vector<std::pair<size_t, const PDFXObject*>>> mXObjectPositionsByShown;

  // Each distinct font of Fonts, in order, with its resource name.
  std::vector<std::pair<std::shared_ptr<PDFResourceFont>, std::string>> namedFonts();
};
