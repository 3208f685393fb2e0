#pragma once

#include <array>
#include <memory>
#include <string>

// A 3 x 3 transformation matrix in the PDF's layout: row 0 is (a, b, 0), row 1 (c, d, 0),
// row 2 (e, f, 1); a point is the row vector [x y 1] multiplied from the left.
class PDFMatrix {
public:
  // The identity.
  PDFMatrix();
  // [a b c d e f].
  PDFMatrix(double a, double b, double c, double d, double e, double f);
  virtual ~PDFMatrix() = default;

  // This matrix times the other (this one on the left, acting first); a new matrix.
  // Raises NilObjectException for none.
  virtual std::shared_ptr<PDFMatrix> Operator_Multiply(const std::shared_ptr<PDFMatrix>& other) const;

  // The six numbers followed by "Tm " (text flag True) or "cm "; empty for the identity.
  virtual std::string PDFCode(bool textMatrix) const;

  // True when all nine entries are exactly those of the identity.
  virtual bool IsIdentity() const;

  // Indexed (row, column).
  std::array<std::array<double, 3>, 3> values{};
};
