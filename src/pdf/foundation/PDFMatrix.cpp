#include "pdf/foundation/PDFMatrix.h"

#include <array>
#include <cstddef>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/NilObjectException.h"
#include "pdf/foundation/PDFUtil.h"

PDFMatrix::PDFMatrix() {
  values[0][0] = 1.0;
  values[1][1] = 1.0;
  values[2][2] = 1.0;
}

PDFMatrix::PDFMatrix(double a, double b, double c, double d, double e, double f) {
  values[0] = {a, b, 0.0};
  values[1] = {c, d, 0.0};
  values[2] = {e, f, 1.0};
}

std::shared_ptr<PDFMatrix> PDFMatrix::Operator_Multiply(const std::shared_ptr<PDFMatrix>& other) const {
  const auto& right = fw::Deref(other).values;
  auto product = std::make_shared<PDFMatrix>();
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      // Every product rounded on its own and the sum taken left to right, so that the
      // written numbers do not depend on the compiler fusing operations.
      product->values[row][column] = (values[row][0] * right[0][column] + values[row][1] * right[1][column]) +
                                     values[row][2] * right[2][column];
      fw::YieldToBackgroundTasks();
    }
    fw::YieldToBackgroundTasks();
  }
  return product;
}

std::string PDFMatrix::PDFCode(bool textMatrix) const {
  // The identity changes nothing, so the content stream gets no operator at all for it.
  if (IsIdentity()) return std::string();
  std::string code;
  code += PDFUtil::FStr(values[0][0], 3) + " ";
  code += PDFUtil::FStr(values[0][1], 3) + " ";
  code += PDFUtil::FStr(values[1][0], 3) + " ";
  code += PDFUtil::FStr(values[1][1], 3) + " ";
  code += PDFUtil::FStr(values[2][0], 3) + " ";
  code += PDFUtil::FStr(values[2][1], 3) + " ";
  code += textMatrix ? "Tm " : "cm ";
  return code;
}

bool PDFMatrix::IsIdentity() const {
  constexpr std::array<std::array<double, 3>, 3> kIdentity{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
  // Exact comparison on purpose: a matrix off by the smallest step is still written out.
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      if (values[row][column] != kIdentity[row][column]) return false;
    }
  }
  return true;
}
