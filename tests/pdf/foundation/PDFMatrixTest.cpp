/*
 * Checks PDFMatrix, whose public values hold a 3 x 3 array of doubles. The six-number constructor
 * fills rows (a b 0), (c d 0), (e f 1). IsIdentity fails as soon as any of the nine entries moves
 * by the smallest step. PDFCode writes the six PDF numbers followed by "cm " or, with the flag
 * set, "Tm ", and writes nothing for an identity. Operator_Multiply takes and returns shared
 * pointers and builds a new product that applies the left matrix first to row vectors, yielding to
 * background tasks as it loops.
 */
#include "pdf/foundation/PDFMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/NilObjectException.h"
#include "pdf/foundation/PDFVector.h"

namespace {

using MatrixPtr = std::shared_ptr<PDFMatrix>;
using Entries = std::array<std::array<double, 3>, 3>;

// Shared pointers, because Operator_Multiply takes its right operand and returns its product that
// way.
MatrixPtr M(double a, double b, double c, double d, double e, double f) {
  return std::make_shared<PDFMatrix>(a, b, c, d, e, f);
}

// EXPECT_EQ on doubles uses ==, so -0.0 matches 0 and NaN never matches.
void ExpectEntries(const PDFMatrix& matrix, const Entries& expected) {
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      EXPECT_EQ(matrix.values[row][column], expected[row][column]) << "entry (" << row << ", " << column << ")";
    }
  }
}

// Restores the background hook a test installs, whatever way the test ends.
class BackgroundHookCounter {
public:
  BackgroundHookCounter() {
    fw::SetBackgroundTaskHook([this] { ++calls; });
  }
  ~BackgroundHookCounter() { fw::SetBackgroundTaskHook(nullptr); }
  // The hook captures this, so copying is deleted: a copy's counter would never be bumped, and its
  // destructor would clear the hook early.
  BackgroundHookCounter(const BackgroundHookCounter&) = delete;
  BackgroundHookCounter& operator=(const BackgroundHookCounter&) = delete;

  int calls = 0;
};

TEST(PDFMatrixTest, ConstructorWithoutArgumentsIsTheIdentity) {
  ExpectEntries(PDFMatrix(), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
}

TEST(PDFMatrixTest, SixNumbersFillTheRowsInPDFOrderWithTheThirdColumnFixed) {
  ExpectEntries(PDFMatrix(1.5, -2, 3, 4.25, -5, 6), {{{1.5, -2, 0}, {3, 4.25, 0}, {-5, 6, 1}}});
}

// ---- Identity and its empty text ---------------------------------------------------------

struct IdentityCase {
  const char* name;
  MatrixPtr matrix;
};

void PrintTo(const IdentityCase& c, std::ostream* out) { *out << c.name; }

class PDFMatrixIdentityTest : public testing::TestWithParam<IdentityCase> {};

TEST_P(PDFMatrixIdentityTest, IsIdentityAndWritesNothingWithEitherFlag) {
  const auto& matrix = *GetParam().matrix;
  EXPECT_TRUE(matrix.IsIdentity());
  EXPECT_EQ(matrix.PDFCode(false), "");
  EXPECT_EQ(matrix.PDFCode(true), "");
}

// A -0.0 entry compares equal to 0, so these rows still count as the identity and write no text.
INSTANTIATE_TEST_SUITE_P(Cases, PDFMatrixIdentityTest,
                         testing::Values(IdentityCase{"WithoutArguments", std::make_shared<PDFMatrix>()},
                                         IdentityCase{"SixNumbers", M(1, 0, 0, 1, 0, 0)},
                                         IdentityCase{"NegativeZero", M(1, -0.0, 0, 1, 0, 0)},
                                         IdentityCase{"NegativeZeroTranslation", M(1, 0, 0, 1, -0.0, -0.0)}),
                         [](const testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

// Each of the nine entries in turn moved off the identity by the smallest possible step.
class PDFMatrixNearIdentityTest : public testing::TestWithParam<std::size_t> {};

TEST_P(PDFMatrixNearIdentityTest, AnEntryOffByTheSmallestStepIsNotTheIdentity) {
  // The parameter, 0 to 8, picks a row and a column; 5 gives row 1, column 2.
  const std::size_t row = GetParam() / 3;
  const std::size_t column = GetParam() % 3;
  PDFMatrix matrix;
  // Stepping toward 2.0 moves a 1 just above 1 and a 0 to the smallest positive subnormal, the
  // least change either can take.
  matrix.values[row][column] = std::nextafter(matrix.values[row][column], 2.0);
  EXPECT_FALSE(matrix.IsIdentity());
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, PDFMatrixNearIdentityTest, testing::Range<std::size_t>(0, 9));

TEST(PDFMatrixTest, NaNEntryIsNotTheIdentity) {
  PDFMatrix matrix;
  // NaN compares unequal to 1, so a NaN on the diagonal fails the check; the second half checks
  // the fixed corner (2, 2).
  matrix.values[1][1] = std::nan("");
  EXPECT_FALSE(matrix.IsIdentity());
  matrix.values[1][1] = 1;
  matrix.values[2][2] = std::nan("");
  EXPECT_FALSE(matrix.IsIdentity());
}

// ---- Operator text -----------------------------------------------------------------------

struct CodeCase {
  const char* name;
  MatrixPtr matrix;
  // true selects the text-matrix operator Tm instead of cm.
  bool textMatrix;
  const char* code;
};

void PrintTo(const CodeCase& c, std::ostream* out) { *out << c.name; }

class PDFMatrixCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(PDFMatrixCodeTest, WritesSixNumbersAndTheOperator) {
  const auto& c = GetParam();
  EXPECT_EQ(c.matrix->PDFCode(c.textMatrix), c.code);
}

// The third column is not among the six written numbers, so this matrix is not the identity yet
// writes the identity's numbers.
MatrixPtr IdentityWithThirdColumn(double value) {
  auto matrix = std::make_shared<PDFMatrix>();
  matrix->values[0][2] = value;
  return matrix;
}

// In TinyEntryWrittenInFull the 1e-300 entry appears as 0 in the text, and the operator is still
// written because the matrix is not the identity.
INSTANTIATE_TEST_SUITE_P(
    Cases, PDFMatrixCodeTest,
    testing::Values(CodeCase{"Translation", M(1, 0, 0, 1, 10, 20), false, "1 0 0 1 10 20 cm "},
                    CodeCase{"TranslationAsTextMatrix", M(1, 0, 0, 1, 10, 20), true, "1 0 0 1 10 20 Tm "},
                    CodeCase{"EntriesInPDFOrder", M(1.5, -2, 3, 4.25, -5, 6), false, "1.5 -2 3 4.25 -5 6 cm "},
                    CodeCase{"TinyEntryWrittenInFull", M(1, 1e-300, 0, 1, 0, 0), false, "1 0 0 1 0 0 cm "},
                    CodeCase{"ThirdColumnIsNotWritten", IdentityWithThirdColumn(5), false, "1 0 0 1 0 0 cm "},
                    CodeCase{"ThirdColumnAsTextMatrix", IdentityWithThirdColumn(5), true, "1 0 0 1 0 0 Tm "}),
    [](const testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

// IsIdentity compares exactly, so an entry that is written as 0 still makes the matrix differ.
TEST(PDFMatrixTest, TinyEntryIsNotTheIdentity) { EXPECT_FALSE(M(1, 1e-300, 0, 1, 0, 0)->IsIdentity()); }

// ---- Product -----------------------------------------------------------------------------

TEST(PDFMatrixTest, ProductActsWithTheLeftMatrixFirst) {
  const auto scaling = M(2, 0, 0, 3, 0, 0);
  const auto translation = M(1, 0, 0, 1, 10, 20);

  // With points as row vectors, point x (S x T) scales first: (1, 1) becomes (2, 3) and then (12,
  // 23). The other order moves (1, 1) to (11, 21) and then scales it to (22, 63), which is why its
  // translation row is (20, 60).
  const auto scaleThenMove = scaling->Operator_Multiply(translation);
  const auto moveThenScale = translation->Operator_Multiply(scaling);
  ExpectEntries(*scaleThenMove, {{{2, 0, 0}, {0, 3, 0}, {10, 20, 1}}});
  ExpectEntries(*moveThenScale, {{{2, 0, 0}, {0, 3, 0}, {20, 60, 1}}});

  const auto point = PDFVector::Make(1, 1);
  const auto first = point->Operator_Multiply(scaleThenMove);
  const auto second = point->Operator_Multiply(moveThenScale);
  EXPECT_EQ(first->X, 12);
  EXPECT_EQ(first->Y, 23);
  EXPECT_EQ(second->X, 22);
  EXPECT_EQ(second->Y, 63);
}

TEST(PDFMatrixTest, ProductIsANewMatrixAndLeavesBothOperands) {
  const auto left = M(2, 0, 0, 3, 0, 0);
  const auto right = M(1, 0, 0, 1, 10, 20);
  const auto product = left->Operator_Multiply(right);
  EXPECT_NE(product, left);
  EXPECT_NE(product, right);
  ExpectEntries(*left, {{{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}});
  ExpectEntries(*right, {{{1, 0, 0}, {0, 1, 0}, {10, 20, 1}}});
}

// The third column takes part in the product like the others.
TEST(PDFMatrixTest, ProductComputesAllNineEntries) {
  auto left = std::make_shared<PDFMatrix>();
  auto right = std::make_shared<PDFMatrix>();
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      // left holds 1 to 9 row by row and right holds ten times that; entry (0, 0) is 1 x 10 + 2 x
      // 40 + 3 x 70 = 300.
      left->values[row][column] = static_cast<double>(3 * row + column + 1);
      right->values[row][column] = static_cast<double>(10 * (3 * row + column + 1));
    }
  }
  // [1 2 3; 4 5 6; 7 8 9] x [10 20 30; 40 50 60; 70 80 90]
  ExpectEntries(*left->Operator_Multiply(right), {{{300, 360, 420}, {660, 810, 960}, {1020, 1260, 1500}}});
}

struct IdentityProductCase {
  const char* name;
  MatrixPtr matrix;
};

void PrintTo(const IdentityProductCase& c, std::ostream* out) { *out << c.name; }

class PDFMatrixIdentityProductTest : public testing::TestWithParam<IdentityProductCase> {};

TEST_P(PDFMatrixIdentityProductTest, IdentityOnEitherSideChangesNoEntry) {
  const auto& matrix = GetParam().matrix;
  const auto identity = std::make_shared<PDFMatrix>();
  // Exact equality holds because each product entry is one entry times 1 plus others times 0,
  // which adds no rounding even for 1e300 or the largest double.
  ExpectEntries(*matrix->Operator_Multiply(identity), matrix->values);
  ExpectEntries(*identity->Operator_Multiply(matrix), matrix->values);
}

INSTANTIATE_TEST_SUITE_P(Cases, PDFMatrixIdentityProductTest,
                         testing::Values(IdentityProductCase{"Translation", M(1, 0, 0, 1, 10, 20)},
                                         IdentityProductCase{"QuarterTurn", M(0, 1, -1, 0, 0, 0)},
                                         IdentityProductCase{"WholePage", M(1680, 0, 0, 2376, 10, -10)},
                                         IdentityProductCase{"Uneven", M(1e300, -1e-300, 0.1, 0.7, -3.25, 1e-14)},
                                         IdentityProductCase{"Largest", M(std::numeric_limits<double>::max(), 0, 0,
                                                                          -1, 0, 0)}),
                         [](const testing::TestParamInfo<IdentityProductCase>& info) {
                           return std::string(info.param.name);
                         });

// Only the first row and column of these matter: they hold the three terms of entry (0, 0).
double FirstEntryOfProduct(const std::array<double, 3>& row, const std::array<double, 3>& column) {
  // left starts as the identity with only row 0 replaced, and right has only column 0 replaced, so
  // entry (0, 0) is the three terms row[i] x column[i] summed.
  auto left = std::make_shared<PDFMatrix>();
  left->values[0] = row;
  auto right = std::make_shared<PDFMatrix>();
  for (std::size_t index = 0; index < 3; ++index) right->values[index][0] = column[index];
  return left->Operator_Multiply(right)->values[0][0];
}

// The written numbers must not depend on how the compiler arranges the arithmetic.
TEST(PDFMatrixTest, ProductRoundsEachTermAndSumsLeftToRight) {
  // (1 + 1e16) loses the 1 before -1e16 is added; summing from the right would keep it.
  EXPECT_EQ(FirstEntryOfProduct({1, 1e16, 1}, {1, 1, -1e16}), 0.0);
  // (1 + 2^-27)^2 rounds away its 2^-54 before 1 is subtracted; a fused multiply-add keeps it.
  const double nearOne = 1.0 + std::ldexp(1.0, -27);
  // nearOne squared is 1 + 2^-26 + 2^-54. The last term is below the spacing of doubles near 1 and
  // is rounded off, so subtracting 1 x 1 leaves exactly 2^-26.
  EXPECT_EQ(FirstEntryOfProduct({nearOne, -1, 0}, {nearOne, 1, 0}), std::ldexp(1.0, -26));
}

TEST(PDFMatrixTest, ProductWithNothingRaises) {
  const auto matrix = M(2, 0, 0, 3, 0, 0);
  // A nullptr right operand raises instead of producing a matrix.
  EXPECT_THROW(matrix->Operator_Multiply(nullptr), fw::NilObjectException);
}

TEST(PDFMatrixTest, ProductPassesNonFiniteEntriesThroughWithoutRaising) {
  const double infinity = std::numeric_limits<double>::infinity();
  const auto product = M(infinity, 0, 0, 1, 0, 0)->Operator_Multiply(M(2, 0, 0, 1, 0, 0));
  // infinity x 2 stays infinity in entry (0, 0).
  EXPECT_EQ(product->values[0][0], infinity);
  // infinity x 0 in the first term of entry (0, 1).
  EXPECT_TRUE(std::isnan(product->values[0][1]));
  // Row 1 of the left matrix holds no infinity, so its entries stay finite.
  EXPECT_EQ(product->values[1][1], 1);
}

TEST(PDFMatrixTest, ProductYieldsToBackgroundTasksOnEveryPass) {
  BackgroundHookCounter counter;
  M(2, 0, 0, 3, 0, 0)->Operator_Multiply(M(1, 0, 0, 1, 10, 20));
  // Nine passes of the inner loop and three of the outer.
  EXPECT_EQ(counter.calls, 12);
}

}  // namespace
