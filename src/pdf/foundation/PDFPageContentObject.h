#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/foundation/PDFObject.h"

class PDFGraphicsState;
class PDFResourcesDictionary;
class PDFVector;
class PDFXObject;

// The image XObjects of a page's resources, in the order they were appended; an object
// that draws one names it "/XObj" followed by its index here.
using PDFXObjectList = std::vector<std::shared_ptr<PDFXObject>>;

// Everything a page holds and draws. Page coordinates: page units from the top left of the
// page's visible area, y growing downwards; angles in radians, positive counter-clockwise.
class PDFPageContentObject {
public:
  virtual ~PDFPageContentObject() = default;

  // The content-stream operators that draw the object, ending with a line end; empty when
  // it draws nothing.
  virtual std::string GetPDFCode_(const PDFXObjectList& xobjects, double pageHeight,
                                  const std::shared_ptr<PDFGraphicsState>& state) = 0;
  // Appends the objects it needs to the write list and registers them in the resources.
  virtual void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>& resources,
                           bool embedFonts) = 0;
  virtual void AdjustTop(double distance) = 0;
  virtual void AdjustLeft(double distance) = 0;
  virtual double Rotation() = 0;
  virtual void Rotation(double angle) = 0;
  // 0 DeviceRGB, 1 DeviceCMYK.
  virtual int32_t ColorSpace() = 0;
  virtual void ColorSpace(int32_t colorSpace) = 0;
  virtual std::shared_ptr<PDFVector> PointOfRotation() = 0;
  virtual void PointOfRotation(const std::shared_ptr<PDFVector>& pivot) = 0;
  virtual std::shared_ptr<PDFVector> GetTopRightPoint() = 0;
  virtual std::shared_ptr<PDFVector> GetTopLeftPoint() = 0;
  virtual std::shared_ptr<PDFVector> GetCenterPoint() = 0;
  virtual std::shared_ptr<PDFVector> GetBottomLeftPoint() = 0;
  virtual std::shared_ptr<PDFVector> GetBottomRightPoint() = 0;
  virtual std::shared_ptr<PDFVector> Scale() = 0;
  virtual void Scale(const std::shared_ptr<PDFVector>& factors) = 0;
  virtual std::shared_ptr<PDFVector> PointOfScale() = 0;
  virtual void PointOfScale(const std::shared_ptr<PDFVector>& pivot) = 0;
  // Drops the object's references to PDF objects after the write.
  virtual void ClearReferences_() = 0;
  virtual double GetWidth() = 0;
  virtual double GetHeight() = 0;
  virtual double GetLeft() = 0;
  virtual double GetTop() = 0;
};
