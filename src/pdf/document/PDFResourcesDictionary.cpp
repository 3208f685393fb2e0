#include "pdf/document/PDFResourcesDictionary.h"

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFXObject.h"
#include "pdf/fonts/PDFFont.h"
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
    xobjectEntries.Append(PDFUtil::FStr(fw::Deref(XObjects[i]).GetObjectIndex_(), 3));
    xobjectEntries.Append(" 0 R ");
  }
  if (xobjectEntries.ByteLength() > 0) {
    text.Append("/XObject << ");
    text.Append(xobjectEntries.Operator_Convert());
    text.Append(">> ");
  }

  if (Fonts.Count() > 0) {
    text.Append("/Font << ");
    for (int32_t i = 0; i < Fonts.Count(); ++i) {
      PDFFont& font = fw::Deref(Fonts.ValueAt(i));
      text.Append("/");
      text.Append(PDFUtil::EscapeName(font.PostScriptName()));
      text.Append(" ");
      text.Append(PDFUtil::FStr(font.GetObjectIndex_(), 3));
      text.Append(" 0 R ");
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
}
