#pragma once

#include <cstdint>
#include <memory>
#include <string>

class PDFMatrix;

// A two-dimensional point or vector of the PDF classes. Vectors are shared objects: the
// operators and the named forms Minus, Plus, Times, DividedBy and InvertedY_ answer a new
// vector; Copy, Subtract, Add, MultiplyBy and DivideBy change this one.
// A vector argument may be none; each operation says what that means.
class PDFVector {
public:
  PDFVector(double x, double y);
  // Takes the other vector's coordinates; none leaves (0, 0).
  explicit PDFVector(const std::shared_ptr<PDFVector>& other);
  virtual ~PDFVector() = default;

  static std::shared_ptr<PDFVector> Make(double x, double y) { return std::make_shared<PDFVector>(x, y); }

  virtual std::shared_ptr<PDFVector> Operator_Divide(double divisor) const;
  // Component quotient; none gives (+inf, +inf).
  virtual std::shared_ptr<PDFVector> Operator_Divide(const std::shared_ptr<PDFVector>& other) const;
  virtual std::shared_ptr<PDFVector> Operator_Multiply(double factor) const;
  // Component product; none gives (0, 0).
  virtual std::shared_ptr<PDFVector> Operator_Multiply(const std::shared_ptr<PDFVector>& other) const;
  // The point transformed by the matrix; none raises NilObjectException.
  virtual std::shared_ptr<PDFVector> Operator_Multiply(const std::shared_ptr<PDFMatrix>& matrix) const;
  virtual std::shared_ptr<PDFVector> Operator_MultiplyRight(double factor) const;
  // Sum and difference; none gives a new vector with this one's coordinates.
  virtual std::shared_ptr<PDFVector> Operator_Add(const std::shared_ptr<PDFVector>& other) const;
  virtual std::shared_ptr<PDFVector> Operator_Subtract(const std::shared_ptr<PDFVector>& other) const;

  // Takes the other's coordinates; none changes nothing.
  virtual void Copy(const std::shared_ptr<PDFVector>& other);
  // Exact equality of both coordinates; none answers False.
  virtual bool Equals(const std::shared_ptr<PDFVector>& other) const;
  // 0 for equal coordinates, else the sign of the difference of the lengths; none answers 1.
  virtual int32_t Operator_Compare(const std::shared_ptr<PDFVector>& other) const;
  virtual double Length() const;

  // The named forms raise NilObjectException for none, before anything changes.
  virtual std::shared_ptr<PDFVector> Minus(const std::shared_ptr<PDFVector>& other) const;
  virtual void Subtract(const std::shared_ptr<PDFVector>& other);
  virtual void Add(const std::shared_ptr<PDFVector>& other);
  virtual std::shared_ptr<PDFVector> Plus(const std::shared_ptr<PDFVector>& other) const;
  virtual std::shared_ptr<PDFVector> Times(const std::shared_ptr<PDFVector>& other) const;
  virtual void MultiplyBy(const std::shared_ptr<PDFVector>& other);
  virtual void DivideBy(const std::shared_ptr<PDFVector>& other);
  virtual std::shared_ptr<PDFVector> DividedBy(const std::shared_ptr<PDFVector>& other) const;

  // (X, -Y), a new vector.
  virtual std::shared_ptr<PDFVector> InvertedY_() const;
  // The two coordinates as PDF numbers with 3 decimals, joined by one blank.
  virtual std::string ToString_() const;

  double X = 0.0;
  double Y = 0.0;
};
