/*
 * Gives the default XObject behaviour: it is numbered once in the write list, and its text is
 * empty, it matches nothing and it clears nothing until a subclass overrides the Event_ hooks.
 */
#include "pdf/document/PDFXObject.h"

void PDFXObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  // Several images may share the object; it is numbered and written once.
  if (mObjectIndex >= 1) return;
  // When the subclass answers true, TakeNumberIn is skipped and the subclass's own entry stands.
  if (Event_SubOverrideAddPDFObjects(objects)) return;
  TakeNumberIn(objects);
}

std::string PDFXObject::MakePDFCode() { return Event_GetPDFCode(); }

void PDFXObject::ClearReferences_() { Event_ClearReferences(); }

bool PDFXObject::Matches(const std::shared_ptr<PDFXObject>& other) { return Event_DoesMatch(other); }

std::string PDFXObject::Event_GetPDFCode() { return ""; }

bool PDFXObject::Event_SubOverrideAddPDFObjects(PDFObjectList&) { return false; }

void PDFXObject::Event_ClearReferences() {}

// With this default, no XObject is drawn in place of another unless a subclass says so.
bool PDFXObject::Event_DoesMatch(const std::shared_ptr<PDFXObject>&) { return false; }
