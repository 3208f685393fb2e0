/*
 * Checks fw::conv, which turns a double into an int32_t, against a table in which each row becomes
 * one parameterized test named after the row. The expected values show how conv behaves. It
 * truncates toward zero, it saturates at the int32_t limits for out-of-range and infinite input,
 * and it answers 0 for NaN of either sign.
 */
#include "framework/core/Conv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Failure messages name a table row by its name rather than by its bytes.
template <class Case>
  requires requires(const Case& row) { row.name; }
// The requires clause lets any row type with a name member use this printer, and gtest finds it by
// argument-dependent lookup because it shares the row's namespace.
void PrintTo(const Case& row, std::ostream* os) {
  *os << row.name;
}

struct ConvCase {
  const char* name;
  double value;
  int32_t expected;
};

class Conv : public testing::TestWithParam<ConvCase> {};

TEST_P(Conv, TruncatesTowardZeroAndSaturates) { EXPECT_EQ(fw::conv(GetParam().value), GetParam().expected); }

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The last argument makes each row's name its test's name, so each name must be unique in the
// table and made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, Conv,
    testing::Values(ConvCase{"Zero", 0.0, 0}, ConvCase{"NegativeZero", -0.0, 0},
                    ConvCase{"PositiveFraction", 2.9, 2}, ConvCase{"NegativeFraction", -2.9, -2},
                    ConvCase{"JustBelowOne", 0.9999999, 0}, ConvCase{"JustAboveMinusOne", -0.9999999, 0},
                    ConvCase{"Half", 2.5, 2}, ConvCase{"NegativeHalf", -2.5, -2},
                    ConvCase{"WholeNumber", 42.0, 42},
                    ConvCase{"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
                    ConvCase{"NegativeNaN", -std::numeric_limits<double>::quiet_NaN(), 0},
                    ConvCase{"Max", 2147483647.0, kMax}, ConvCase{"Min", -2147483648.0, kMin},
                    ConvCase{"FractionBelowMax", 2147483646.75, 2147483646},
                    ConvCase{"FractionAboveMax", 2147483647.5, kMax},
                    ConvCase{"FractionBelowMin", -2147483648.5, kMin},
                    ConvCase{"FractionAboveMin", -2147483647.75, -2147483647},
                    ConvCase{"JustPastMax", 2147483648.0, kMax}, ConvCase{"JustPastMin", -2147483649.0, kMin},
                    ConvCase{"Huge", 1e20, kMax}, ConvCase{"HugeNegative", -1e20, kMin},
                    ConvCase{"Infinity", kInf, kMax}, ConvCase{"NegativeInfinity", -kInf, kMin},
                    ConvCase{"Denormal", std::numeric_limits<double>::denorm_min(), 0}),
    [](const testing::TestParamInfo<ConvCase>& info) { return std::string(info.param.name); });

}  // namespace
