/*
 * Stores rotation, colour space, scale and the two pivots as plain fields, and forwards every
 * other call of the page content interface to a protected Event_ hook of the same meaning. A
 * subclass changes behaviour by overriding hooks, not the public methods. The defaults draw
 * nothing, add no objects, move nothing and report none or 0.0, so a subclass that overrides
 * nothing is an empty, sizeless object.
 */
#include "pdf/foundation/PDFContentBase.h"

#include "pdf/foundation/PDFVector.h"

// Every object gets a scale vector of its own: the vectors are shared and changed through
// any holder, so two objects must never start from the same one.
PDFContentBase::PDFContentBase()
    : mRotation(0.0), mColorSpace(0), mPointOfRotation(nullptr), mScale(std::make_shared<PDFVector>(1.0, 1.0)),
      mPointOfScale(nullptr) {}

// Kept exactly as given: no range check and no reduction, so 7.0 radians stays 7.0 instead of
// becoming 7.0 minus 2π.
double PDFContentBase::Rotation() { return mRotation; }
void PDFContentBase::Rotation(double angle) { mRotation = angle; }

// Any int32 value is stored unchecked, not only the 0 and 1 the interface names.
int32_t PDFContentBase::ColorSpace() { return mColorSpace; }
void PDFContentBase::ColorSpace(int32_t colorSpace) { mColorSpace = colorSpace; }

// The getter hands out the held vector itself, and the setter keeps the caller's pointer, so the
// two share one vector afterwards. None is allowed and is the starting value.
std::shared_ptr<PDFVector> PDFContentBase::PointOfRotation() { return mPointOfRotation; }
void PDFContentBase::PointOfRotation(const std::shared_ptr<PDFVector>& pivot) { mPointOfRotation = pivot; }

// Each corner comes only from its hook. The base hooks answer none, so a caller must handle a null
// point.
std::shared_ptr<PDFVector> PDFContentBase::GetBottomLeftPoint() { return Event_GetPointBottomLeft(); }
std::shared_ptr<PDFVector> PDFContentBase::GetBottomRightPoint() { return Event_GetPointBottomRight(); }
std::shared_ptr<PDFVector> PDFContentBase::GetCenterPoint() { return Event_GetPointCenter(); }
std::shared_ptr<PDFVector> PDFContentBase::GetTopLeftPoint() { return Event_GetPointTopLeft(); }
std::shared_ptr<PDFVector> PDFContentBase::GetTopRightPoint() { return Event_GetPointTopRight(); }

// Answers the object's own vector, so changing its X or Y through the result changes this object's
// scale. Passing another object's vector to the setter makes the two share it, the case the
// constructor avoids.
std::shared_ptr<PDFVector> PDFContentBase::Scale() { return mScale; }
void PDFContentBase::Scale(const std::shared_ptr<PDFVector>& factors) { mScale = factors; }

std::shared_ptr<PDFVector> PDFContentBase::PointOfScale() { return mPointOfScale; }
void PDFContentBase::PointOfScale(const std::shared_ptr<PDFVector>& pivot) { mPointOfScale = pivot; }

// Only forwards: the base itself drops none of its fields.
void PDFContentBase::ClearReferences_() { Event_ClearReferences(); }

// All three arguments are passed on unchanged. The base hook answers "", which the interface
// treats as drawing nothing.
std::string PDFContentBase::GetPDFCode_(const PDFXObjectList& xobjects, double pageHeight,
                                        const std::shared_ptr<PDFGraphicsState>& state) {
  return Event_GetPDFCode(xobjects, pageHeight, state);
}

// The base hook appends nothing to the list and registers nothing in the resources.
void PDFContentBase::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                                 bool embedFonts) {
  Event_AddObjects(objects, resources, embedFonts);
}

// The base hooks ignore the distance, so an object that does not override them keeps its position.
void PDFContentBase::AdjustTop(double distance) { Event_AdjustTopEvent(distance); }
void PDFContentBase::AdjustLeft(double distance) { Event_AdjustLeftEvent(distance); }

// Geometry comes entirely from the hooks; each base hook answers 0.0.
double PDFContentBase::GetHeight() { return Event_GetObjectHeight(); }
double PDFContentBase::GetWidth() { return Event_GetObjectWidth(); }
double PDFContentBase::GetLeft() { return Event_GetObjectLeft(); }
double PDFContentBase::GetTop() { return Event_GetObjectTop(); }

// Default hooks, each the neutral answer for its call.
void PDFContentBase::Event_AddObjects(PDFObjectList&, const std::shared_ptr<PDFResourcesDictionary>&, bool) {}
void PDFContentBase::Event_AdjustLeftEvent(double) {}
void PDFContentBase::Event_AdjustTopEvent(double) {}
std::shared_ptr<PDFVector> PDFContentBase::Event_GetPointTopRight() { return nullptr; }
std::shared_ptr<PDFVector> PDFContentBase::Event_GetPointTopLeft() { return nullptr; }
std::shared_ptr<PDFVector> PDFContentBase::Event_GetPointBottomLeft() { return nullptr; }
std::shared_ptr<PDFVector> PDFContentBase::Event_GetPointBottomRight() { return nullptr; }
std::shared_ptr<PDFVector> PDFContentBase::Event_GetPointCenter() { return nullptr; }
std::string PDFContentBase::Event_GetPDFCode(const PDFXObjectList&, double, const std::shared_ptr<PDFGraphicsState>&) {
  return "";
}
void PDFContentBase::Event_ClearReferences() {}
double PDFContentBase::Event_GetObjectHeight() { return 0.0; }
double PDFContentBase::Event_GetObjectWidth() { return 0.0; }
double PDFContentBase::Event_GetObjectLeft() { return 0.0; }
double PDFContentBase::Event_GetObjectTop() { return 0.0; }
