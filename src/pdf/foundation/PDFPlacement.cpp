/*
 * Builds one placement matrix from an object's position, rotation, scale and size in page
 * coordinates. Points are first flipped into the PDF's upward y axis. Each step is collected as a
 * matrix in a list, the list is multiplied into a single matrix, and GetTransformCode writes it as
 * a "cm" operator, which is empty for the identity.
 */
#include "pdf/foundation/PDFPlacement.h"

#include <cmath>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/NilObjectException.h"
#include "pdf/foundation/PDFMatrix.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/PDFVector.h"

namespace PDFUtil {

namespace {

std::shared_ptr<PDFMatrix> Translation(const PDFVector& offset) {
  return std::make_shared<PDFMatrix>(1.0, 0.0, 0.0, 1.0, offset.X, offset.Y);
}

// An exact zero test: a pivot at the origin needs no translation step.
bool IsOrigin(const PDFVector& point) { return point.X == 0.0 && point.Y == 0.0; }

// Page coordinates have y growing downwards from the top of the visible area; the PDF's
// grow upwards from its bottom.
std::shared_ptr<PDFVector> FlippedIntoPage(const PDFVector& point, double pageHeight) {
  // For example, with pageHeight 792, the point (10, 20) becomes (10, 772).
  return PDFVector::Make(point.X, pageHeight - point.Y);
}

}  // namespace

std::shared_ptr<PDFMatrix> GetTransformMatrix(const std::shared_ptr<PDFVector>& position, double pageHeight,
                                              double rotation, const std::shared_ptr<PDFVector>& pointOfRotation,
                                              const std::shared_ptr<PDFVector>& scale,
                                              const std::shared_ptr<PDFVector>& pointOfScale,
                                              const std::shared_ptr<PDFVector>& size) {
  PDFMatrixList matrices;

  // A rotation needs both a pivot and a non-zero angle, and a scaling needs a pivot and factors
  // other than (1, 1). Without its pivot, a setting is ignored entirely.
  const bool rotates = pointOfRotation && rotation != 0.0;
  const bool scales = scale && (scale->X != 1.0 || scale->Y != 1.0) && pointOfScale;

  // A missing position stands for the top left corner of the visible area.
  const auto target = position ? FlippedIntoPage(*position, pageHeight) : PDFVector::Make(0.0, pageHeight);
  const auto rotationPivot = pointOfRotation ? FlippedIntoPage(*pointOfRotation, pageHeight) : nullptr;
  const auto scalingPivot = pointOfScale ? FlippedIntoPage(*pointOfScale, pageHeight) : nullptr;

  // The matrix appended last acts first, so the list reads from the outermost step (the
  // rotation about its pivot) inwards to the size.
  std::shared_ptr<PDFVector> reference;
  if (rotates && scales) {
    AppendRotationCode(rotation, rotationPivot, matrices);
    // The scaling pivot is passed relative to the rotation pivot because its translation acts
    // before the rotation's. Traced, a point p becomes rp + R(S(p − sp) + sp − rp): the object is
    // scaled about sp, then rotated about rp.
    AppendScalingCode(scale, scalingPivot->Operator_Subtract(rotationPivot), matrices);
    reference = scalingPivot;
  } else if (rotates) {
    reference = AppendRotationCode(rotation, rotationPivot, matrices);
  } else if (scales) {
    reference = AppendScalingCode(scale, scalingPivot, matrices);
  } else {
    // With neither step, placement is a plain move of the origin to the target.
    matrices.push_back(Translation(*target));
  }

  // Moves the target into coordinates relative to the pivot, so the step that follows turns or
  // scales about it. The move is skipped when the pivot and the target coincide.
  if (reference && !target->Equals(reference)) {
    matrices.push_back(Translation(*target->Operator_Subtract(reference)));
  }
  // Appended last, this acts first and stretches the unit square to width by height.
  if (size) {
    matrices.push_back(std::make_shared<PDFMatrix>(size->X, 0.0, 0.0, size->Y, 0.0, 0.0));
  }

  auto placement = std::make_shared<PDFMatrix>();
  for (const auto& step : matrices) {
    // Multiplying each new step on the left makes it act before every step already in the product.
    // For the list [T, S], the product is S·T: scale first, then translate.
    placement = step->Operator_Multiply(placement);
    fw::YieldToBackgroundTasks();
  }
  return placement;
}

// A single entry that fails IsWritableNumber rejects the whole placement.
bool IsWritablePlacement(const PDFMatrix& placement) {
  for (const auto& row : placement.values)
    for (const double value : row)
      if (!IsWritableNumber(value)) return false;
  return true;
}

std::string GetTransformCode(const std::shared_ptr<PDFVector>& position, double pageHeight, double rotation,
                             const std::shared_ptr<PDFVector>& pointOfRotation,
                             const std::shared_ptr<PDFVector>& scale,
                             const std::shared_ptr<PDFVector>& pointOfScale,
                             const std::shared_ptr<PDFVector>& size) {
  // Writes with the "cm" operator; the identity gives "", so the stream gets nothing.
  return GetTransformMatrix(position, pageHeight, rotation, pointOfRotation, scale, pointOfScale, size)
      ->PDFCode(false);
}

std::shared_ptr<PDFVector> AppendRotationCode(double angle, const std::shared_ptr<PDFVector>& pivot,
                                              PDFMatrixList& matrices) {
  // A zero angle appends nothing and answers none. A missing pivot makes Deref raise
  // NilObjectException.
  if (angle == 0.0) return nullptr;
  const PDFVector& center = fw::Deref(pivot);
  const double sine = std::sin(angle);
  const double cosine = std::cos(angle);
  if (!IsOrigin(center)) matrices.push_back(Translation(center));
  // For row vectors, (1, 0) maps to (cos, sin): at π/2 it goes to (0, 1), which is
  // counter-clockwise in the PDF's upward y axis.
  matrices.push_back(std::make_shared<PDFMatrix>(cosine, sine, -sine, cosine, 0.0, 0.0));
  return pivot;
}

std::shared_ptr<PDFVector> AppendScalingCode(const std::shared_ptr<PDFVector>& factors,
                                             const std::shared_ptr<PDFVector>& pivot, PDFMatrixList& matrices) {
  const PDFVector& scale = fw::Deref(factors);
  // Factors of (1, 1) append nothing and answer none. Missing factors or a missing pivot raise
  // NilObjectException.
  if (scale.X == 1.0 && scale.Y == 1.0) return nullptr;
  const PDFVector& center = fw::Deref(pivot);
  if (!IsOrigin(center)) matrices.push_back(Translation(center));
  matrices.push_back(std::make_shared<PDFMatrix>(scale.X, 0.0, 0.0, scale.Y, 0.0, 0.0));
  return pivot;
}

}  // namespace PDFUtil
