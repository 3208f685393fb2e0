/*
 * Writes a page's resources as one numbered PDF object: the procedure sets, an /XObject
 * subdictionary naming each XObject by its position, and a /Font subdictionary naming each
 * distinct font. AppendXObject notes the position and identity of each XObject appended for a
 * shown thing, and XObjectsShowing later answers only positions still holding that same object.
 * Font names are derived afresh from Fonts on every call to namedFonts, so MakePDFCode and
 * FontResourceName give the same names only while Fonts is unchanged between them.
 */
#include "pdf/document/PDFResourcesDictionary.h"

#include <set>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFXObject.h"
#include "pdf/foundation/PDFName.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

std::string PDFResourcesDictionary::MakePDFCode() {
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  StringBuffer text;
  StringBuffer xobjectEntries;
  text.Append(PDFUtil::FStr(mObjectIndex, 3));
  text.Append(" 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] ");

  for (size_t i = 0; i < XObjects.size(); ++i) {
    xobjectEntries.Append("/XObj");
    xobjectEntries.Append(PDFUtil::FStr(static_cast<double>(i), 3));
    xobjectEntries.Append(" ");
    // fw::Deref raises fw::NilObjectException for an empty entry, so a null XObject ends the text
    // here.
    xobjectEntries.Append(PDFUtil::Reference(fw::Deref(XObjects[i]).GetObjectIndex_()));
    xobjectEntries.Append(" ");
  }
  // With no XObjects the /XObject key is left out rather than written as an empty dictionary.
  if (xobjectEntries.ByteLength() > 0) {
    text.Append("/XObject << ");
    text.Append(xobjectEntries.Operator_Convert());
    text.Append(">> ");
  }

  if (Fonts.Count() > 0) {
    text.Append("/Font << ");
    for (const auto& [font, name] : namedFonts()) {
      text.Append("/");
      // The PostScript name is escaped because it is written as a PDF name token.
      text.Append(PDFUtil::EscapeName(name));
      text.Append(" ");
      text.Append(PDFUtil::Reference(font->GetObjectIndex_()));
      text.Append(" ");
    }
    text.Append(">> ");
  }

  text.Append(">> endobj");
  text.Append(PDFUtil::kLF);
  return text.Operator_Convert();
}

void PDFResourcesDictionary::ClearReferences_() {
  Fonts.Clear();
  XObjects = {};
  // The notes are cleared with the list they index; any stale ones would still be passed over by
  // XObjectsShowing.
  mXObjectPositionsByShown = {};
}

void PDFResourcesDictionary::AppendXObject(const std::shared_ptr<PDFXObject>& xobject, const void* shows) {
  // The position is taken before push_back, so it is the new entry's index: the third XObject
  // appended is noted at 2.
  mXObjectPositionsByShown[shows].emplace_back(XObjects.size(), xobject.get());
  XObjects.push_back(xobject);
}

std::vector<size_t> PDFResourcesDictionary::XObjectsShowing(const void* shows) const {
  const auto noted = mXObjectPositionsByShown.find(shows);
  if (noted == mXObjectPositionsByShown.end()) return {};
  // XObjects is open to every caller: a position whose entry has since gone or changed
  // is passed over rather than trusted.
  std::vector<size_t> standing;
  for (const auto& [position, xobject] : noted->second)
    if (position < XObjects.size() && XObjects[position].get() == xobject) standing.push_back(position);
  return standing;
}

std::vector<std::pair<std::shared_ptr<PDFResourceFont>, std::string>> PDFResourcesDictionary::namedFonts() {
  std::vector<std::pair<std::shared_ptr<PDFResourceFont>, std::string>> named;
  // A dictionary with one key twice is broken; two fonts of one face (or two faces with
  // one PostScript name) would otherwise give just that.
  std::set<std::string> taken;
  for (int32_t i = 0; i < Fonts.Count(); ++i) {
    const std::shared_ptr<PDFResourceFont>& font = Fonts.ValueAt(i);
    // A null font raises fw::NilObjectException before PostScriptName is asked.
    fw::Deref(font);
    bool listed = false;
    // A linear scan finds a font already entered under another key, so it gets no second name.
    for (const auto& entry : named) listed = listed || entry.first == font;
    if (listed) continue;
    const std::string base = font->PostScriptName();
    std::string name = base;
    // Example: two fonts both named "Helvetica" become "Helvetica" and "Helvetica_2"; a third
    // becomes "Helvetica_3".
    for (int32_t count = 2; taken.contains(name); ++count) name = base + "_" + std::to_string(count);
    taken.insert(name);
    named.emplace_back(font, name);
  }
  return named;
}

std::string PDFResourcesDictionary::FontResourceName(const std::shared_ptr<PDFResourceFont>& font) {
  for (const auto& [listed, name] : namedFonts())
    if (listed == font) return name;
  return "";
}
