#include "pdf/document/PDFXObject.h"

int32_t PDFXObject::GetObjectIndex_() { return mObjectIndex; }

void PDFXObject::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  // Several images may share the object; it is numbered and written once.
  if (mObjectIndex >= 1) return;
  if (Event_SubOverrideAddPDFObjects(objects)) return;
  mObjectIndex = AppendTo(objects);
}

std::string PDFXObject::GetPDFCode_(int64_t byteOffset) {
  mByteOffset = byteOffset;
  return Event_GetPDFCode();
}

int64_t PDFXObject::GetByteOffset_() { return mByteOffset; }

void PDFXObject::ClearReferences_() { Event_ClearReferences(); }

bool PDFXObject::Matches(const std::shared_ptr<PDFXObject>& other) { return Event_DoesMatch(other); }

std::string PDFXObject::Event_GetPDFCode() { return ""; }

bool PDFXObject::Event_SubOverrideAddPDFObjects(PDFObjectList&) { return false; }

void PDFXObject::Event_ClearReferences() {}

bool PDFXObject::Event_DoesMatch(const std::shared_ptr<PDFXObject>&) { return false; }
