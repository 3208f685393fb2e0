#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFNumberedObject.h"

// The base of the numbered objects that page content draws by name. An XObject that
// several owners reach enters the write list once: only while it has no number yet.
// A subclass supplies its text and its sameness test through the Event_ hooks.
class PDFXObject : public PDFNumberedObject {
public:
  // While unnumbered: lets the subclass enter the object itself, else appends it and
  // takes its position as its number. The context is not read and may be none.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  void ClearReferences_() override;
  // Whether the other XObject can be drawn in place of this one.
  virtual bool Matches(const std::shared_ptr<PDFXObject>& other);

protected:
  // The subclass's text.
  std::string MakePDFCode() override;
  // The complete text of the object; "" here.
  virtual std::string Event_GetPDFCode();
  // True when the subclass has entered the object into the write list itself; false here.
  virtual bool Event_SubOverrideAddPDFObjects(PDFObjectList& objects);
  virtual void Event_ClearReferences();
  // False here.
  virtual bool Event_DoesMatch(const std::shared_ptr<PDFXObject>& other);
};
