/*
 * Component arithmetic on shared two-dimensional vectors; every result of a non-mutating form is a
 * fresh vector from Make. The operator forms meet a null argument with a fixed fallback, while the
 * named forms go through fw::Deref and so raise before any coordinate changes. The in-place forms
 * write X and Y directly. Matrix multiplication treats the vector as the row [X Y 1] and reads
 * only the first two columns of the matrix's values.
 */
#include "pdf/foundation/PDFVector.h"

#include <cmath>
#include <limits>

#include "framework/core/NilObjectException.h"
#include "pdf/foundation/PDFMatrix.h"
#include "pdf/foundation/PDFUtil.h"

PDFVector::PDFVector(double x, double y) : X(x), Y(y) {}

// A null source leaves the in-class defaults, (0, 0).
PDFVector::PDFVector(const std::shared_ptr<PDFVector>& other) { Copy(other); }

// A zero divisor follows IEEE division: (1, -2) / 0 gives (+inf, -inf), and 0 / 0 gives NaN.
std::shared_ptr<PDFVector> PDFVector::Operator_Divide(double divisor) const { return Make(X / divisor, Y / divisor); }

std::shared_ptr<PDFVector> PDFVector::Operator_Divide(const std::shared_ptr<PDFVector>& other) const {
  // A missing divisor answers (+inf, +inf) whatever this vector holds, even for (0, 0) or negative
  // coordinates, unlike a real division by zero.
  if (!other) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return Make(infinity, infinity);
  }
  return Make(X / other->X, Y / other->Y);
}

std::shared_ptr<PDFVector> PDFVector::Operator_Multiply(double factor) const { return Make(X * factor, Y * factor); }

std::shared_ptr<PDFVector> PDFVector::Operator_Multiply(const std::shared_ptr<PDFVector>& other) const {
  // A missing factor counts as zero factors, so the result is (0, 0) even where a real product
  // with infinity would give NaN.
  if (!other) return Make(0.0, 0.0);
  return Make(X * other->X, Y * other->Y);
}

std::shared_ptr<PDFVector> PDFVector::Operator_Multiply(const std::shared_ptr<PDFMatrix>& matrix) const {
  const auto& values = fw::Deref(matrix).values;
  // The row vector [X Y 1] times the matrix; the third column is never read, so there is
  // no homogeneous coordinate to divide by. The translation is added after the two
  // products so the rounding matches the matrix product's.
  const double x = (values[0][0] * X + values[1][0] * Y) + values[2][0];
  // With the rows (2, 0), (0, 3) and (5, 7), the point (1, 1) becomes (2 + 0 + 5, 0 + 3 + 7) = (7,
  // 10).
  const double y = (values[0][1] * X + values[1][1] * Y) + values[2][1];
  return Make(x, y);
}

std::shared_ptr<PDFVector> PDFVector::Operator_MultiplyRight(double factor) const {
  return Make(X * factor, Y * factor);
}

std::shared_ptr<PDFVector> PDFVector::Operator_Add(const std::shared_ptr<PDFVector>& other) const {
  // A null argument still yields a new vector, so the caller may change the result without
  // touching this one.
  if (!other) return Make(X, Y);
  return Make(X + other->X, Y + other->Y);
}

std::shared_ptr<PDFVector> PDFVector::Operator_Subtract(const std::shared_ptr<PDFVector>& other) const {
  if (!other) return Make(X, Y);
  return Make(X - other->X, Y - other->Y);
}

void PDFVector::Copy(const std::shared_ptr<PDFVector>& other) {
  if (!other) return;
  X = other->X;
  Y = other->Y;
}

bool PDFVector::Equals(const std::shared_ptr<PDFVector>& other) const {
  // Exact comparison: a coordinate holding NaN never equals anything, not even itself, while -0
  // equals 0.
  if (!other) return false;
  return X == other->X && Y == other->Y;
}

int32_t PDFVector::Operator_Compare(const std::shared_ptr<PDFVector>& other) const {
  if (!other) return 1;
  if (X == other->X && Y == other->Y) return 0;
  // Vectors are ordered by length alone; a NaN difference falls through to 0.
  const double difference = Length() - other->Length();
  if (difference < 0.0) return -1;
  if (difference > 0.0) return 1;
  return 0;
}

// The squares can overflow: for X = 1e200 the length is +inf although the vector itself is finite.
double PDFVector::Length() const { return std::sqrt(X * X + Y * Y); }

std::shared_ptr<PDFVector> PDFVector::Minus(const std::shared_ptr<PDFVector>& other) const {
  const PDFVector& subtrahend = fw::Deref(other);
  return Make(X - subtrahend.X, Y - subtrahend.Y);
}

void PDFVector::Subtract(const std::shared_ptr<PDFVector>& other) {
  const PDFVector& subtrahend = fw::Deref(other);
  X = X - subtrahend.X;
  Y = Y - subtrahend.Y;
}

void PDFVector::Add(const std::shared_ptr<PDFVector>& other) {
  const PDFVector& summand = fw::Deref(other);
  X = X + summand.X;
  Y = Y + summand.Y;
}

std::shared_ptr<PDFVector> PDFVector::Plus(const std::shared_ptr<PDFVector>& other) const {
  const PDFVector& summand = fw::Deref(other);
  return Make(X + summand.X, Y + summand.Y);
}

std::shared_ptr<PDFVector> PDFVector::Times(const std::shared_ptr<PDFVector>& other) const {
  const PDFVector& factors = fw::Deref(other);
  return Make(X * factors.X, Y * factors.Y);
}

void PDFVector::MultiplyBy(const std::shared_ptr<PDFVector>& other) {
  const PDFVector& factors = fw::Deref(other);
  X = X * factors.X;
  Y = Y * factors.Y;
}

void PDFVector::DivideBy(const std::shared_ptr<PDFVector>& other) {
  const PDFVector& divisors = fw::Deref(other);
  // A zero divisor component gives an infinity, or NaN for 0 / 0, in that component.
  X = X / divisors.X;
  Y = Y / divisors.Y;
}

std::shared_ptr<PDFVector> PDFVector::DividedBy(const std::shared_ptr<PDFVector>& other) const {
  const PDFVector& divisors = fw::Deref(other);
  return Make(X / divisors.X, Y / divisors.Y);
}

// Negating Y maps between y-down and y-up axes: (10, 20) becomes (10, -20).
std::shared_ptr<PDFVector> PDFVector::InvertedY_() const { return Make(X, -Y); }

// FStr rounds to three decimals and strips the zeros, so (1.5, -0.0004) gives "1.5 0".
std::string PDFVector::ToString_() const { return PDFUtil::FStr(X, 3) + " " + PDFUtil::FStr(Y, 3); }
