/*
 * Tests the placement helpers in PDFUtil. GetTransformMatrix turns a position measured from the
 * page's top, the page height, an angle with its pivot, scale factors with their pivot and a size
 * into one PDFMatrix. GetTransformCode writes that matrix as "cm " text, or writes nothing for the
 * identity. A rotation or scaling step with no pivot, a zero angle or unit factors is left out.
 * AppendRotationCode and AppendScalingCode build those steps on a matrix list and answer the
 * pivot, or nullptr when they skip. IsWritablePlacement is checked against non-finite and
 * oversized numbers.
 */
#include "pdf/foundation/PDFPlacement.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>

#include "framework/core/NilObjectException.h"
#include "pdf/foundation/PDFMatrix.h"
#include "pdf/foundation/PDFVector.h"

namespace {

using VectorPtr = std::shared_ptr<PDFVector>;
using Entries = std::array<std::array<double, 3>, 3>;

constexpr double kPi = std::numbers::pi;

VectorPtr V(double x, double y) { return PDFVector::Make(x, y); }

void ExpectEntries(const PDFMatrix& matrix, const Entries& expected) {
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 3; ++column) {
      EXPECT_EQ(matrix.values[row][column], expected[row][column]) << "entry (" << row << ", " << column << ")";
    }
  }
}

// A translation keeps its offset in row 2, where PDFMatrix puts e and f.
Entries Translation(double x, double y) { return {{{1, 0, 0}, {0, 1, 0}, {x, y, 1}}}; }

// ---- The placement as content-stream text ------------------------------------------------

struct PlacementCase {
  const char* name;
  double pageHeight;
  VectorPtr position;
  double angle;
  VectorPtr pointOfRotation;
  VectorPtr scale;
  VectorPtr pointOfScale;
  VectorPtr size;
  const char* code;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class PDFPlacementCodeTest : public testing::TestWithParam<PlacementCase> {};

// In PlainObject, y 110 is the object's bottom measured from the top, so f = 800 - 110 = 690, and
// the size 100 stretches the unit square. In ScaledAboutItsTopLeftCorner the pivot (10, 10) is
// (10, 790) in PDF coordinates; doubling keeps that top edge, so the bottom moves to 790 - 200 =
// 590.
TEST_P(PDFPlacementCodeTest, WritesTheCmOperator) {
  // In QuarterTurnAboutItsCentre the bottom-left corner (10, 690) turns a quarter about the centre
  // (60, 740) and lands at (110, 690), the row's translation. The half turn lands it at (110,
  // 790). NoSizeLeavesTheUnitSquare keeps that translation with unit entries.
  const auto& c = GetParam();
  // OnlyThePageHeight shows that a nullptr position and size give a zero x offset, f equal to the
  // page height and the unit square. The rows without a pivot, with a zero angle or with unit
  // factors write the same text as the unturned, unscaled object.
  EXPECT_EQ(PDFUtil::GetTransformCode(c.position, c.pageHeight, c.angle, c.pointOfRotation, c.scale,
                                      c.pointOfScale, c.size),
            c.code);
}

// A 100 x 100 object at (10, 10) on a page of height 800 unless the case says otherwise;
// its centre is (60, 60) and its bottom-left corner (10, 110).
INSTANTIATE_TEST_SUITE_P(
    Cases, PDFPlacementCodeTest,
    testing::Values(
        PlacementCase{"WholePageWithoutPivots", 2376, V(10, 2386), 0, nullptr, V(1, 1), nullptr, V(1680, 2376),
                      "1680 0 0 2376 10 -10 cm "},
        PlacementCase{"WholePageWithPivots", 2376, V(10, 2386), 0, V(850, 1198), V(1, 1), V(10, 10),
                      V(1680, 2376), "1680 0 0 2376 10 -10 cm "},
        PlacementCase{"OnlyThePageHeight", 800, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                      "1 0 0 1 0 800 cm "},
        PlacementCase{"PlainObject", 800, V(10, 110), 0, nullptr, nullptr, nullptr, V(100, 100),
                      "100 0 0 100 10 690 cm "},
        PlacementCase{"ScaledAboutItsTopLeftCorner", 800, V(10, 110), 0, nullptr, V(2, 2), V(10, 10), V(100, 100),
                      "200 0 0 200 10 590 cm "},
        PlacementCase{"QuarterTurnAboutItsCentre", 800, V(10, 110), kPi / 2, V(60, 60), nullptr, nullptr,
                      V(100, 100), "0 100 -100 0 110 690 cm "},
        PlacementCase{"HalfTurnAboutItsCentre", 800, V(10, 110), kPi, V(60, 60), nullptr, nullptr, V(100, 100),
                      "-100 0 0 -100 110 790 cm "},
        PlacementCase{"HalfTurnAndScaling", 800, V(10, 110), kPi, V(60, 60), V(2, 2), V(10, 10), V(100, 100),
                      "-200 0 0 -200 110 890 cm "},
        PlacementCase{"TopLeftCornerOfThePageIsTheIdentity", 800, V(0, 800), 0, nullptr, nullptr, nullptr, nullptr,
                      ""},
        PlacementCase{"ScalingWithoutPivotDoesNotScale", 800, V(10, 110), 0, nullptr, V(2, 2), nullptr,
                      V(100, 100), "100 0 0 100 10 690 cm "},
        PlacementCase{"UnitFactorsDoNotScale", 800, V(10, 110), 0, nullptr, V(1, 1), V(10, 10), V(100, 100),
                      "100 0 0 100 10 690 cm "},
        PlacementCase{"OneFactorOtherThanOneScales", 800, V(10, 110), 0, nullptr, V(1, 3), V(10, 10), V(100, 100),
                      "100 0 0 300 10 490 cm "},
        PlacementCase{"ZeroAngleDoesNotRotate", 800, V(10, 110), 0, V(60, 60), nullptr, nullptr, V(100, 100),
                      "100 0 0 100 10 690 cm "},
        PlacementCase{"AngleWithoutPivotDoesNotRotate", 800, V(10, 110), kPi / 2, nullptr, nullptr, nullptr,
                      V(100, 100), "100 0 0 100 10 690 cm "},
        PlacementCase{"QuarterTurnAboutTheBottomLeftCorner", 800, V(0, 800), kPi / 2, V(0, 800), nullptr, nullptr,
                      V(100, 50), "0 100 -50 0 0 0 cm "},
        PlacementCase{"NoSizeLeavesTheUnitSquare", 800, V(10, 110), kPi, V(60, 60), nullptr, nullptr, nullptr,
                      "-1 0 0 -1 110 790 cm "}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// ---- The matrix itself -------------------------------------------------------------------

TEST(PDFPlacementTest, MatrixIsTheSizeAndThePositionWhenNothingElseApplies) {
  // Page height 2376 and y 2386 from the top give f = 2376 - 2386 = -10; the unit factors and zero
  // angle add nothing even with pivots.
  const auto matrix = PDFUtil::GetTransformMatrix(V(10, 2386), 2376, 0, nullptr, V(1, 1), nullptr, V(1680, 2376));
  ExpectEntries(*matrix, {{{1680, 0, 0}, {0, 2376, 0}, {10, -10, 1}}});
}

TEST(PDFPlacementTest, MatrixOfTheTopLeftCornerIsExactlyTheIdentity) {
  // Position (0, page height) gives a zero translation, and without a size the unit square
  // remains, so the result equals the identity exactly.
  EXPECT_TRUE(PDFUtil::GetTransformMatrix(V(0, 800), 800, 0, nullptr, nullptr, nullptr, nullptr)->IsIdentity());
}

// NaN, the infinities and numbers beyond what readers take, whether given or reached by the
// products, leave no place on the page; a step that is not taken (factors without pivot)
// cannot spoil the placement.
TEST(PDFPlacementTest, OnlyAPlacementOfNumbersReadersTakeIsWritable) {
  const double nan = std::nan("");
  const double inf = HUGE_VAL;
  struct Case {
    const char* name;
    std::shared_ptr<PDFMatrix> matrix;
    bool writable;
  };
  // The limit cases accept 2147483647 in magnitude on both sides and reject one more. 65536 x
  // 65536 goes past the limit only after the product, and 1e300 x 1e300 overflows to infinity. In
  // "top far below", 800 - 1e19 lies far beyond the limit.
  const Case cases[] = {
      {"plain", PDFUtil::GetTransformMatrix(V(10, 110), 800, 0.5, V(60, 60), V(2, 2), V(10, 10), V(100, 100)), true},
      {"position NaN", PDFUtil::GetTransformMatrix(V(nan, 110), 800, 0, nullptr, nullptr, nullptr, V(1, 1)), false},
      {"page height infinite", PDFUtil::GetTransformMatrix(V(0, 0), inf, 0, nullptr, nullptr, nullptr, V(1, 1)), false},
      {"size infinite", PDFUtil::GetTransformMatrix(V(0, 0), 800, 0, nullptr, nullptr, nullptr, V(-inf, 1)), false},
      {"angle NaN", PDFUtil::GetTransformMatrix(V(0, 0), 800, nan, V(0, 0), nullptr, nullptr, V(1, 1)), false},
      {"angle infinite", PDFUtil::GetTransformMatrix(V(0, 0), 800, inf, V(0, 0), nullptr, nullptr, V(1, 1)), false},
      {"pivot NaN", PDFUtil::GetTransformMatrix(V(0, 0), 800, 1, V(0, nan), nullptr, nullptr, V(1, 1)), false},
      {"factor infinite", PDFUtil::GetTransformMatrix(V(0, 0), 800, 0, nullptr, V(inf, 1), V(0, 0), V(1, 1)), false},
      {"product too large", PDFUtil::GetTransformMatrix(V(0, 0), 800, 0, nullptr, V(1e300, 1), V(0, 0), V(1e300, 1)),
       false},
      {"factor NaN without pivot", PDFUtil::GetTransformMatrix(V(0, 0), 800, 0, nullptr, V(nan, 1), nullptr, V(1, 1)),
       true},
      {"left at the limit", PDFUtil::GetTransformMatrix(V(2147483647, 800), 800, 0, nullptr, nullptr, nullptr, V(1, 1)),
       true},
      {"left past the limit",
       PDFUtil::GetTransformMatrix(V(2147483648, 800), 800, 0, nullptr, nullptr, nullptr, V(1, 1)), false},
      {"top far below", PDFUtil::GetTransformMatrix(V(0, 1e19), 800, 0, nullptr, nullptr, nullptr, V(1, 1)), false},
      {"width at the negative limit",
       PDFUtil::GetTransformMatrix(V(0, 800), 800, 0, nullptr, nullptr, nullptr, V(-2147483647, 1)), true},
      {"width past the negative limit",
       PDFUtil::GetTransformMatrix(V(0, 800), 800, 0, nullptr, nullptr, nullptr, V(-2147483648, 1)), false},
      {"product past the limit",
       PDFUtil::GetTransformMatrix(V(0, 0), 800, 0, nullptr, V(65536, 1), V(0, 0), V(65536, 1)), false},
  };
  // The case name goes into the failure message, because the loop has no trace of its own.
  for (const Case& c : cases) EXPECT_EQ(PDFUtil::IsWritablePlacement(*c.matrix), c.writable) << c.name;
}

// Rotation and scaling about their pivots must map the object's corners where they belong
// on the page, in the PDF's coordinates.
TEST(PDFPlacementTest, QuarterTurnTurnsTheObjectCounterClockwiseAboutItsCentre) {
  const auto matrix =
      PDFUtil::GetTransformMatrix(V(10, 110), 800, kPi / 2, V(60, 60), nullptr, nullptr, V(100, 100));
  // The unit square's corner (1, 0), the object's bottom right, goes to its top right.
  const auto bottomRight = V(1, 0)->Operator_Multiply(matrix);
  // EXPECT_NEAR, because the sine and cosine of a quarter turn in doubles are not exactly 1 and 0;
  // (1, 0) maps to the object's right side at 110 and its top at 790.
  EXPECT_NEAR(bottomRight->X, 110, 1e-9);
  EXPECT_NEAR(bottomRight->Y, 790, 1e-9);
  const auto centre = V(0.5, 0.5)->Operator_Multiply(matrix);
  EXPECT_NEAR(centre->X, 60, 1e-9);
  // The centre (60, 60) measured from the top is (60, 740) in PDF coordinates, and a turn about it
  // must leave it there.
  EXPECT_NEAR(centre->Y, 740, 1e-9);
}

TEST(PDFPlacementTest, ScalingKeepsThePivotInPlace) {
  const auto matrix = PDFUtil::GetTransformMatrix(V(10, 110), 800, 0, nullptr, V(2, 3), V(10, 10), V(100, 100));
  // The unit square's top-left corner is the object's top-left corner, the pivot.
  const auto topLeft = V(0, 1)->Operator_Multiply(matrix);
  // No trigonometry is involved, so the pivot's image is compared exactly: (10, 10) from the top
  // is (10, 790) on a page of height 800.
  EXPECT_EQ(topLeft->X, 10);
  EXPECT_EQ(topLeft->Y, 790);
}

TEST(PDFPlacementTest, LeavesTheCallersVectorsAsTheyWere) {
  const auto position = V(10, 110);
  const auto pointOfRotation = V(60, 60);
  const auto scale = V(2, 2);
  const auto pointOfScale = V(10, 10);
  const auto size = V(100, 100);
  // The vectors are shared pointers, so any change the call made in place would show in these
  // Equals checks.
  PDFUtil::GetTransformMatrix(position, 800, kPi, pointOfRotation, scale, pointOfScale, size);
  EXPECT_TRUE(position->Equals(V(10, 110)));
  EXPECT_TRUE(pointOfRotation->Equals(V(60, 60)));
  EXPECT_TRUE(scale->Equals(V(2, 2)));
  EXPECT_TRUE(pointOfScale->Equals(V(10, 10)));
  EXPECT_TRUE(size->Equals(V(100, 100)));
}

// ---- The rotation step -------------------------------------------------------------------

TEST(PDFPlacementTest, RotationByZeroAppendsNothingWhateverThePivot) {
  PDFUtil::PDFMatrixList matrices;
  // A zero angle answers nullptr and appends nothing, and it does not raise even without a pivot.
  EXPECT_EQ(PDFUtil::AppendRotationCode(0, V(5, 6), matrices), nullptr);
  EXPECT_EQ(PDFUtil::AppendRotationCode(0, nullptr, matrices), nullptr);
  EXPECT_TRUE(matrices.empty());
}

TEST(PDFPlacementTest, RotationAboutAPivotAppendsTheMoveThenTheTurnAndAnswersThePivot) {
  PDFUtil::PDFMatrixList matrices{std::make_shared<PDFMatrix>(2, 0, 0, 2, 0, 0)};
  const auto pivot = V(5, 6);
  const double angle = 0.5;
  // The answer is the same pointer as the pivot passed in.
  EXPECT_EQ(PDFUtil::AppendRotationCode(angle, pivot, matrices), pivot);
  ASSERT_EQ(matrices.size(), 3u);
  // Appended steps go after what the list already holds, so the existing scaling stays first.
  ExpectEntries(*matrices[0], {{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}});
  ExpectEntries(*matrices[1], Translation(5, 6));
  const double sine = std::sin(angle);
  const double cosine = std::cos(angle);
  // The turn's rows are (cos, sin) and (-sin, cos), matching the angle's sine and cosine exactly.
  ExpectEntries(*matrices[2], {{{cosine, sine, 0}, {-sine, cosine, 0}, {0, 0, 1}}});
}

TEST(PDFPlacementTest, RotationAboutTheOriginAppendsOnlyTheTurn) {
  PDFUtil::PDFMatrixList matrices;
  const auto pivot = V(0, -0.0);
  // A pivot of (0, -0.0) counts as the origin, so no translation comes before the turn.
  EXPECT_EQ(PDFUtil::AppendRotationCode(kPi, pivot, matrices), pivot);
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0]->values[0][0], -1);
  // Only the diagonal is checked, since the sine of kPi in doubles is not exactly 0.
  EXPECT_EQ(matrices[0]->values[1][1], -1);
}

TEST(PDFPlacementTest, RotationWithoutPivotRaisesAndAppendsNothing) {
  PDFUtil::PDFMatrixList matrices;
  // A nonzero angle needs a pivot, and the raise comes before anything is appended.
  EXPECT_THROW(PDFUtil::AppendRotationCode(1, nullptr, matrices), fw::NilObjectException);
  EXPECT_TRUE(matrices.empty());
}

// ---- The scaling step --------------------------------------------------------------------

TEST(PDFPlacementTest, UnitFactorsAppendNothingWhateverThePivot) {
  PDFUtil::PDFMatrixList matrices;
  // Unit factors answer nullptr and skip the step, with or without a pivot.
  EXPECT_EQ(PDFUtil::AppendScalingCode(V(1, 1), V(5, 6), matrices), nullptr);
  EXPECT_EQ(PDFUtil::AppendScalingCode(V(1, 1), nullptr, matrices), nullptr);
  EXPECT_TRUE(matrices.empty());
}

TEST(PDFPlacementTest, ScalingAboutAPivotAppendsTheMoveThenTheScaleAndAnswersThePivot) {
  PDFUtil::PDFMatrixList matrices;
  const auto pivot = V(5, 6);
  EXPECT_EQ(PDFUtil::AppendScalingCode(V(2, 3), pivot, matrices), pivot);
  ASSERT_EQ(matrices.size(), 2u);
  // The translation to the pivot comes first, then the scale with the factors (2, 3) on its
  // diagonal.
  ExpectEntries(*matrices[0], Translation(5, 6));
  ExpectEntries(*matrices[1], {{{2, 0, 0}, {0, 3, 0}, {0, 0, 1}}});
}

TEST(PDFPlacementTest, ScalingAboutTheOriginAppendsOnlyTheScale) {
  PDFUtil::PDFMatrixList matrices;
  const auto pivot = V(0, 0);
  // Only the y factor differs from 1, which is enough to scale; the origin pivot adds no
  // translation.
  EXPECT_EQ(PDFUtil::AppendScalingCode(V(1, 0.5), pivot, matrices), pivot);
  ASSERT_EQ(matrices.size(), 1u);
  ExpectEntries(*matrices[0], {{{1, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}});
}

TEST(PDFPlacementTest, ScalingWithoutFactorsRaisesEvenWithAPivot) {
  PDFUtil::PDFMatrixList matrices;
  // A nullptr factor vector raises here instead of counting as unit factors, unlike
  // GetTransformMatrix, which accepts a nullptr scale in OnlyThePageHeight.
  EXPECT_THROW(PDFUtil::AppendScalingCode(nullptr, V(5, 6), matrices), fw::NilObjectException);
  EXPECT_TRUE(matrices.empty());
}

TEST(PDFPlacementTest, ScalingWithoutPivotRaisesAndAppendsNothing) {
  PDFUtil::PDFMatrixList matrices;
  // Factors other than 1 need a pivot, and nothing is appended before the raise.
  EXPECT_THROW(PDFUtil::AppendScalingCode(V(2, 2), nullptr, matrices), fw::NilObjectException);
  EXPECT_TRUE(matrices.empty());
}

}  // namespace
