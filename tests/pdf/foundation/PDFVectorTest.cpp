#include "pdf/foundation/PDFVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "framework/core/NilObjectException.h"
#include "pdf/foundation/PDFMatrix.h"

namespace {

using VectorPtr = std::shared_ptr<PDFVector>;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

VectorPtr V(double x, double y) { return PDFVector::Make(x, y); }

// Exact, sign of zero included, NaN matching NaN: the vector arithmetic is meant to be
// bit for bit the IEEE result of the order it documents.
bool SameDouble(double actual, double expected) {
  if (std::isnan(expected)) return std::isnan(actual);
  return actual == expected && std::signbit(actual) == std::signbit(expected);
}

void ExpectCoordinates(const VectorPtr& vector, double x, double y) {
  ASSERT_NE(vector, nullptr);
  EXPECT_TRUE(SameDouble(vector->X, x)) << "X is " << vector->X << ", expected " << x;
  EXPECT_TRUE(SameDouble(vector->Y, y)) << "Y is " << vector->Y << ", expected " << y;
}

TEST(PDFVectorTest, ConstructorKeepsBothCoordinates) {
  PDFVector vector(-2.5, 7.25);
  EXPECT_EQ(vector.X, -2.5);
  EXPECT_EQ(vector.Y, 7.25);
}

// ---- Length and comparison --------------------------------------------------------------

struct LengthCase {
  double x, y, length;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << "(" << c.x << ", " << c.y << ")"; }

class PDFVectorLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(PDFVectorLengthTest, IsTheEuclideanLength) {
  const auto& c = GetParam();
  EXPECT_EQ(PDFVector(c.x, c.y).Length(), c.length);
}

INSTANTIATE_TEST_SUITE_P(Cases, PDFVectorLengthTest,
                         testing::Values(LengthCase{3, 4, 5}, LengthCase{0, 0, 0}, LengthCase{-3, -4, 5},
                                         LengthCase{0, -2, 2}, LengthCase{kInfinity, 1, kInfinity}));

struct CompareCase {
  const char* name;
  double ax, ay, bx, by;
  int32_t compare;
  bool equals;
};

void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.name; }

class PDFVectorCompareTest : public testing::TestWithParam<CompareCase> {};

TEST_P(PDFVectorCompareTest, OrdersByLengthAndEqualsExactly) {
  const auto& c = GetParam();
  const PDFVector a(c.ax, c.ay);
  EXPECT_EQ(a.Operator_Compare(V(c.bx, c.by)), c.compare);
  EXPECT_EQ(a.Equals(V(c.bx, c.by)), c.equals);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PDFVectorCompareTest,
    testing::Values(CompareCase{"SameCoordinates", 3, 4, 3, 4, 0, true},
                    CompareCase{"DifferentButSameLength", 1, 0, 0, 1, 0, false},
                    CompareCase{"SameLengthOtherQuadrant", 3, 4, -4, -3, 0, false},
                    CompareCase{"Shorter", 1, 0, 0, 2, -1, false},
                    CompareCase{"Longer", 0, 2, 1, 0, 1, false},
                    CompareCase{"NegativeZeroEqualsZero", 5, -0.0, 5, 0, 0, true},
                    CompareCase{"SameXDifferentY", 2, 1, 2, 3, -1, false},
                    CompareCase{"SmallestStepApart", 1, 0, std::nextafter(1.0, 2.0), 0, -1, false}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

TEST(PDFVectorTest, NothingToCompareWithIsSmallerAndNotEqual) {
  const PDFVector vector(1, 2);
  EXPECT_EQ(vector.Operator_Compare(nullptr), 1);
  EXPECT_FALSE(vector.Equals(nullptr));
}

TEST(PDFVectorTest, NaNIsNotEqualToItself) {
  const auto vector = V(std::nan(""), 0.5);
  EXPECT_FALSE(vector->Equals(vector));
  const auto vectorWithNaNY = V(0.5, std::nan(""));
  EXPECT_FALSE(vectorWithNaNY->Equals(vectorWithNaNY));
}

// ---- Operations answering a new vector ---------------------------------------------------

struct NewVectorCase {
  const char* name;
  std::function<VectorPtr(const VectorPtr& self, const VectorPtr& other)> operation;
  double x, y;
};

void PrintTo(const NewVectorCase& c, std::ostream* out) { *out << c.name; }

class PDFVectorNewVectorTest : public testing::TestWithParam<NewVectorCase> {};

// (6, 8) combined with (2, -4): this vector is always the left operand.
TEST_P(PDFVectorNewVectorTest, AnswersANewVectorAndLeavesBothOperands) {
  const auto& c = GetParam();
  const auto self = V(6, 8);
  const auto other = V(2, -4);
  const auto result = c.operation(self, other);
  ExpectCoordinates(result, c.x, c.y);
  EXPECT_NE(result, self);
  EXPECT_NE(result, other);
  ExpectCoordinates(self, 6, 8);
  ExpectCoordinates(other, 2, -4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PDFVectorNewVectorTest,
    testing::Values(
        NewVectorCase{"OperatorAdd", [](auto& s, auto& o) { return s->Operator_Add(o); }, 8, 4},
        NewVectorCase{"OperatorSubtract", [](auto& s, auto& o) { return s->Operator_Subtract(o); }, 4, 12},
        NewVectorCase{"OperatorMultiplyVector", [](auto& s, auto& o) { return s->Operator_Multiply(o); }, 12, -32},
        NewVectorCase{"OperatorDivideVector", [](auto& s, auto& o) { return s->Operator_Divide(o); }, 3, -2},
        NewVectorCase{"OperatorMultiplyNumber", [](auto& s, auto&) { return s->Operator_Multiply(0.5); }, 3, 4},
        NewVectorCase{"OperatorMultiplyRight", [](auto& s, auto&) { return s->Operator_MultiplyRight(-2.0); }, -12,
                      -16},
        NewVectorCase{"OperatorDivideNumber", [](auto& s, auto&) { return s->Operator_Divide(4.0); }, 1.5, 2},
        NewVectorCase{"Minus", [](auto& s, auto& o) { return s->Minus(o); }, 4, 12},
        NewVectorCase{"Plus", [](auto& s, auto& o) { return s->Plus(o); }, 8, 4},
        NewVectorCase{"Times", [](auto& s, auto& o) { return s->Times(o); }, 12, -32},
        NewVectorCase{"DividedBy", [](auto& s, auto& o) { return s->DividedBy(o); }, 3, -2},
        NewVectorCase{"InvertedY", [](auto& s, auto&) { return s->InvertedY_(); }, 6, -8}),
    [](const testing::TestParamInfo<NewVectorCase>& info) { return std::string(info.param.name); });

TEST(PDFVectorTest, InvertedYOfZeroIsNegativeZeroAndStillEqualsZero) {
  const auto inverted = V(5, 0)->InvertedY_();
  ExpectCoordinates(inverted, 5, -0.0);
  EXPECT_TRUE(inverted->Equals(V(5, 0)));
}

// ---- Operators with nothing on the right ------------------------------------------------

struct NilOperatorCase {
  const char* name;
  std::function<VectorPtr(const VectorPtr& self)> operation;
  double x, y;
};

void PrintTo(const NilOperatorCase& c, std::ostream* out) { *out << c.name; }

class PDFVectorNilOperatorTest : public testing::TestWithParam<NilOperatorCase> {};

TEST_P(PDFVectorNilOperatorTest, AnswersItsFixedResultAsANewVector) {
  const auto& c = GetParam();
  const auto self = V(6, 8);
  const auto result = c.operation(self);
  ExpectCoordinates(result, c.x, c.y);
  EXPECT_NE(result, self);
  ExpectCoordinates(self, 6, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PDFVectorNilOperatorTest,
    testing::Values(
        NilOperatorCase{"Divide", [](auto& s) { return s->Operator_Divide(VectorPtr()); }, kInfinity, kInfinity},
        NilOperatorCase{"Multiply", [](auto& s) { return s->Operator_Multiply(VectorPtr()); }, 0, 0},
        NilOperatorCase{"Add", [](auto& s) { return s->Operator_Add(VectorPtr()); }, 6, 8},
        NilOperatorCase{"Subtract", [](auto& s) { return s->Operator_Subtract(VectorPtr()); }, 6, 8}),
    [](const testing::TestParamInfo<NilOperatorCase>& info) { return std::string(info.param.name); });

// The quotient by nothing does not follow the signs of this vector, unlike a real (0, 0).
TEST(PDFVectorTest, DivisionByNothingIsPositiveInfinityWhateverTheVector) {
  ExpectCoordinates(V(-6, 0)->Operator_Divide(VectorPtr()), kInfinity, kInfinity);
  ExpectCoordinates(V(-6, 0)->Operator_Divide(V(0, 0)), -kInfinity, std::nan(""));
}

TEST(PDFVectorTest, SumAndDifferenceWithNothingKeepTheSignOfZero) {
  ExpectCoordinates(V(-0.0, 1)->Operator_Add(VectorPtr()), -0.0, 1);
  ExpectCoordinates(V(-0.0, 1)->Operator_Subtract(VectorPtr()), -0.0, 1);
}

// ---- Operations changing the vector itself ----------------------------------------------

struct InPlaceCase {
  const char* name;
  std::function<void(PDFVector& self, const VectorPtr& other)> operation;
  double x, y;
};

void PrintTo(const InPlaceCase& c, std::ostream* out) { *out << c.name; }

class PDFVectorInPlaceTest : public testing::TestWithParam<InPlaceCase> {};

TEST_P(PDFVectorInPlaceTest, ChangesTheSharedVectorForEveryHolder) {
  const auto& c = GetParam();
  const auto self = V(6, 8);
  const auto otherHolder = self;
  const auto argument = V(2, -4);
  c.operation(*self, argument);
  ExpectCoordinates(otherHolder, c.x, c.y);
  ExpectCoordinates(argument, 2, -4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PDFVectorInPlaceTest,
    testing::Values(InPlaceCase{"Subtract", [](auto& s, auto& o) { s.Subtract(o); }, 4, 12},
                    InPlaceCase{"Add", [](auto& s, auto& o) { s.Add(o); }, 8, 4},
                    InPlaceCase{"MultiplyBy", [](auto& s, auto& o) { s.MultiplyBy(o); }, 12, -32},
                    InPlaceCase{"DivideBy", [](auto& s, auto& o) { s.DivideBy(o); }, 3, -2},
                    InPlaceCase{"Copy", [](auto& s, auto& o) { s.Copy(o); }, 2, -4}),
    [](const testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

// ---- Named forms and the matrix transform with nothing ---------------------------------

struct NilNamedCase {
  const char* name;
  std::function<void(PDFVector& self)> operation;
};

void PrintTo(const NilNamedCase& c, std::ostream* out) { *out << c.name; }

class PDFVectorNilRaisesTest : public testing::TestWithParam<NilNamedCase> {};

TEST_P(PDFVectorNilRaisesTest, RaisesBeforeChangingAnything) {
  const auto& c = GetParam();
  PDFVector vector(6, 8);
  EXPECT_THROW(c.operation(vector), fw::NilObjectException);
  EXPECT_EQ(vector.X, 6);
  EXPECT_EQ(vector.Y, 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PDFVectorNilRaisesTest,
    testing::Values(NilNamedCase{"Minus", [](auto& s) { s.Minus(nullptr); }},
                    NilNamedCase{"Subtract", [](auto& s) { s.Subtract(nullptr); }},
                    NilNamedCase{"Add", [](auto& s) { s.Add(nullptr); }},
                    NilNamedCase{"Plus", [](auto& s) { s.Plus(nullptr); }},
                    NilNamedCase{"Times", [](auto& s) { s.Times(nullptr); }},
                    NilNamedCase{"MultiplyBy", [](auto& s) { s.MultiplyBy(nullptr); }},
                    NilNamedCase{"DivideBy", [](auto& s) { s.DivideBy(nullptr); }},
                    NilNamedCase{"DividedBy", [](auto& s) { s.DividedBy(nullptr); }},
                    NilNamedCase{"TransformByMatrix",
                                 [](auto& s) { s.Operator_Multiply(std::shared_ptr<PDFMatrix>()); }}),
    [](const testing::TestParamInfo<NilNamedCase>& info) { return std::string(info.param.name); });

// ---- Division by zero --------------------------------------------------------------------

struct ZeroDivisionCase {
  const char* name;
  double x, y;
  double quotientX, quotientY;
};

void PrintTo(const ZeroDivisionCase& c, std::ostream* out) { *out << c.name; }

class PDFVectorZeroDivisionTest : public testing::TestWithParam<ZeroDivisionCase> {};

TEST_P(PDFVectorZeroDivisionTest, GivesTheIEEEResultWithoutRaising) {
  const auto& c = GetParam();
  const auto divisor = V(0, 4);
  ExpectCoordinates(V(c.x, c.y)->Operator_Divide(divisor), c.quotientX, c.quotientY);
  ExpectCoordinates(V(c.x, c.y)->DividedBy(divisor), c.quotientX, c.quotientY);
  const auto changed = V(c.x, c.y);
  changed->DivideBy(divisor);
  ExpectCoordinates(changed, c.quotientX, c.quotientY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PDFVectorZeroDivisionTest,
    testing::Values(ZeroDivisionCase{"Positive", 1, 2, kInfinity, 0.5},
                    ZeroDivisionCase{"Negative", -1, 2, -kInfinity, 0.5},
                    ZeroDivisionCase{"ZeroByZero", 0, 2, std::nan(""), 0.5}),
    [](const testing::TestParamInfo<ZeroDivisionCase>& info) { return std::string(info.param.name); });

TEST(PDFVectorTest, ZeroOverZeroGivesAVectorThatIsNotEqualToItself) {
  const auto quotient = V(0, 2)->Operator_Divide(V(0, 4));
  EXPECT_FALSE(quotient->Equals(quotient));
}

// ---- Copying -----------------------------------------------------------------------------

TEST(PDFVectorTest, CopyingConstructorFromNothingStaysAtOrigin) {
  const PDFVector vector{VectorPtr()};
  EXPECT_EQ(vector.X, 0);
  EXPECT_EQ(vector.Y, 0);
}

TEST(PDFVectorTest, CopyingConstructorMakesAnIndependentVector) {
  const auto original = V(-1.5, 2);
  PDFVector copy(original);
  ExpectCoordinates(V(copy.X, copy.Y), -1.5, 2);
  original->X = 9;
  copy.Y = 7;
  ExpectCoordinates(original, 9, 2);
  ExpectCoordinates(V(copy.X, copy.Y), -1.5, 7);
}

TEST(PDFVectorTest, CopyFromNothingLeavesTheVector) {
  PDFVector vector(3, 4);
  vector.Copy(nullptr);
  EXPECT_EQ(vector.X, 3);
  EXPECT_EQ(vector.Y, 4);
}

TEST(PDFVectorTest, CopyLeavesTheTwoObjectsSeparate) {
  const auto source = V(1, 2);
  const auto target = V(3, 4);
  target->Copy(source);
  ExpectCoordinates(target, 1, 2);
  source->Add(V(10, 10));
  ExpectCoordinates(target, 1, 2);
  target->Add(V(100, 100));
  ExpectCoordinates(source, 11, 12);
}

// ---- Transform by a matrix ---------------------------------------------------------------

struct TransformCase {
  const char* name;
  double a, b, c, d, e, f;
  double x, y;
};

void PrintTo(const TransformCase& c, std::ostream* out) { *out << c.name; }

class PDFVectorTransformTest : public testing::TestWithParam<TransformCase> {};

TEST_P(PDFVectorTransformTest, MapsThePointAsARowVector) {
  const auto& c = GetParam();
  const auto point = V(2, 3);
  const auto matrix = std::make_shared<PDFMatrix>(c.a, c.b, c.c, c.d, c.e, c.f);
  const auto transformed = point->Operator_Multiply(matrix);
  ExpectCoordinates(transformed, c.x, c.y);
  EXPECT_NE(transformed, point);
  ExpectCoordinates(point, 2, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PDFVectorTransformTest,
    testing::Values(TransformCase{"Translation", 1, 0, 0, 1, 10, 20, 12, 23},
                    TransformCase{"QuarterTurn", 0, 1, -1, 0, 0, 0, -3, 2},
                    TransformCase{"Scaling", 2, 0, 0, 3, 0, 0, 4, 9},
                    TransformCase{"Shear", 1, 0, 1, 1, 0, 0, 5, 3}),
    [](const testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.name); });

TEST(PDFVectorTest, TransformIgnoresTheThirdColumn) {
  auto matrix = std::make_shared<PDFMatrix>(1, 0, 0, 1, 10, 20);
  matrix->values[0][2] = 7;
  matrix->values[1][2] = 7;
  matrix->values[2][2] = 0;
  ExpectCoordinates(V(2, 3)->Operator_Multiply(matrix), 12, 23);
}

// The two products are added first and the translation last; adding in another order
// would keep the 1 that the large terms cancel out.
TEST(PDFVectorTest, TransformAddsTheTranslationLast) {
  const auto matrix = std::make_shared<PDFMatrix>(1, 1, 1, 1, -1e16, -1e16);
  ExpectCoordinates(V(1, 1e16)->Operator_Multiply(matrix), 0, 0);
}

// ---- Text --------------------------------------------------------------------------------

struct TextCase {
  double x, y;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.text; }

class PDFVectorTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(PDFVectorTextTest, WritesTwoPDFNumbersJoinedByOneBlank) {
  const auto& c = GetParam();
  EXPECT_EQ(PDFVector(c.x, c.y).ToString_(), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, PDFVectorTextTest,
                         testing::Values(TextCase{12, 7.5, "12 7.5"}, TextCase{-10, 0, "-10 0"},
                                         TextCase{2.5, -0.0, "2.5 0"}, TextCase{1e-14, 1680, "0 1680"}));

}  // namespace
