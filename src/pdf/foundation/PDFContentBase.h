/*
 * Splits the page content interface into stored state and subclass hooks. Each public override is
 * a one-to-one forwarder, for example GetHeight to Event_GetObjectHeight and AdjustLeft to
 * Event_AdjustLeftEvent. The fields are protected, so a subclass reads rotation, scale and pivots
 * directly while building its operators.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/foundation/PDFPageContentObject.h"

// The base of every page content object: it keeps rotation, colour space, scale factors
// and the two pivots, and hands everything that depends on the kind of content to its
// subclass through the Event_ hooks. A hook left alone answers "", none or 0.0.
class PDFContentBase : public PDFPageContentObject {
public:
  // Accessor pairs overloaded on arity: the form without an argument reads, the form with one
  // writes.
  double Rotation() override;
  void Rotation(double angle) override;
  int32_t ColorSpace() override;
  void ColorSpace(int32_t colorSpace) override;
  std::shared_ptr<PDFVector> PointOfRotation() override;
  void PointOfRotation(const std::shared_ptr<PDFVector>& pivot) override;
  // These five answer whatever the matching point hook answers, none by default.
  std::shared_ptr<PDFVector> GetBottomLeftPoint() override;
  std::shared_ptr<PDFVector> GetBottomRightPoint() override;
  std::shared_ptr<PDFVector> GetCenterPoint() override;
  std::shared_ptr<PDFVector> GetTopLeftPoint() override;
  std::shared_ptr<PDFVector> GetTopRightPoint() override;
  std::shared_ptr<PDFVector> Scale() override;
  void Scale(const std::shared_ptr<PDFVector>& factors) override;
  std::shared_ptr<PDFVector> PointOfScale() override;
  void PointOfScale(const std::shared_ptr<PDFVector>& pivot) override;
  // These three hand all their arguments to the matching hook and answer its result.
  void ClearReferences_() override;
  std::string GetPDFCode_(const PDFXObjectList& xobjects, double pageHeight,
                          const std::shared_ptr<PDFGraphicsState>& state) override;
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                   bool embedFonts) override;
  // Geometry calls: the adjusters pass the distance to their hooks, and the getters answer their
  // hooks' values.
  void AdjustTop(double distance) override;
  void AdjustLeft(double distance) override;
  double GetHeight() override;
  double GetWidth() override;
  double GetLeft() override;
  double GetTop() override;

protected:
  // Colour space 0, scale a new (1, 1), no pivots, rotation 0.
  PDFContentBase();

  // A subclass overrides these, not the public methods, so the forwarding in the base stays in one
  // place.
  virtual void Event_AddObjects(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                                bool embedFonts);
  virtual void Event_AdjustLeftEvent(double distance);
  virtual void Event_AdjustTopEvent(double distance);
  virtual std::shared_ptr<PDFVector> Event_GetPointTopRight();
  virtual std::shared_ptr<PDFVector> Event_GetPointTopLeft();
  virtual std::shared_ptr<PDFVector> Event_GetPointBottomLeft();
  virtual std::shared_ptr<PDFVector> Event_GetPointBottomRight();
  virtual std::shared_ptr<PDFVector> Event_GetPointCenter();
  virtual std::string Event_GetPDFCode(const PDFXObjectList& xobjects, double pageHeight,
                                       const std::shared_ptr<PDFGraphicsState>& state);
  virtual void Event_ClearReferences();
  virtual double Event_GetObjectHeight();
  virtual double Event_GetObjectWidth();
  virtual double Event_GetObjectLeft();
  virtual double Event_GetObjectTop();

  // The in-class values match the constructor's, which sets the same ones again in its initialiser
  // list.
  double mRotation = 0.0;
  int32_t mColorSpace = 0;
  // Both pivots start as none.
  std::shared_ptr<PDFVector> mPointOfRotation;
  // Has no in-class initialiser: the (1, 1) vector comes only from the constructor.
  std::shared_ptr<PDFVector> mScale;
  std::shared_ptr<PDFVector> mPointOfScale;
};
