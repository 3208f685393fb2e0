/*
 * Exercises the graphics-state stack through its three answers. Process returns the operator text,
 * trimmed of ASCII white space and followed by one blank, when it differs from what the top state
 * holds under the key, and "" when it does not. Push returns "q" and puts a copy of the top state
 * on top. Pop returns "Q" and brings back the state below, or returns "" on the base state. A
 * table of sequences drives one new stack per row, other tests look at the states through
 * CurrentState, and a fixture counts background-task yields while Push copies entries.
 */
#include "pdf/foundation/PDFGraphicsState.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/BackgroundTasks.h"

namespace {

// Failure messages name a table row by its name rather than by its bytes.
template <class Case>
  requires requires(const Case& row) { row.name; }
// The requires clause limits this overload to rows that have a name member, such as Sequence, so
// other parameter types keep the default printer.
void PrintTo(const Case& row, std::ostream* os) {
  *os << row.name;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// Reads the entries back by index, so a comparison also checks their order and not only the set of
// pairs.
Entries entriesOf(const PDFGraphicsState::State& state) {
  Entries entries;
  for (int32_t i = 0; i < state.Count(); ++i) entries.emplace_back(state.Key(i), state.ValueAt(i));
  return entries;
}

// ---- sequences of operations on a new stack ---------------------------------------------------

enum class Op { Push, Pop, Process };

// text and key are read only by Process steps; answer is what the step's call must return.
struct Step {
  Op op;
  std::string text;
  std::string key;
  std::string answer;
};

Step push() { return {Op::Push, "", "", "q"}; }
// Pass "" to expect a pop of the base state, which writes nothing.
Step pop(std::string answer = "Q") { return {Op::Pop, "", "", std::move(answer)}; }
Step process(std::string text, std::string key, std::string answer) {
  return {Op::Process, std::move(text), std::move(key), std::move(answer)};
}

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

class PDFGraphicsStateSequence : public testing::TestWithParam<Sequence> {};

// EXPECT rather than ASSERT lets the remaining steps run after a mismatch, and the trace names the
// failing step counting from 1.
TEST_P(PDFGraphicsStateSequence, AnswersEachStepAsTheStackStands) {
  PDFGraphicsState stack;
  int stepNumber = 0;
  for (const auto& step : GetParam().steps) {
    SCOPED_TRACE("step " + std::to_string(++stepNumber));
    switch (step.op) {
      case Op::Push: EXPECT_EQ(stack.Push(), step.answer); break;
      case Op::Pop: EXPECT_EQ(stack.Pop(), step.answer); break;
      case Op::Process: EXPECT_EQ(stack.Process(step.text, step.key), step.answer); break;
    }
  }
}

// A and B stand for two operator texts, k for a key.
const std::string A = "0.5 g";
// B differs from A, so switching between them under one key writes each time.
const std::string B = "1 0 0 RG";
const std::string k = "fill";

// The name lambda turns each row's name into the test name, so names may hold only letters, digits
// and underscores. In LeadingBlankIsTrimmedFromTheAnswerButStored the stored " 0.5 g" differs from
// "0.5 g", so the second call writes again: the comparison is against the untrimmed text. In
// PushedCopyKnowsTheTextAndPopRestoresTheStateBelow the pushed copy already holds A, so A answers
// "". B is then written on the copy, and after the pop the base still holds A, so B is written
// again.
INSTANTIATE_TEST_SUITE_P(
    Steps, PDFGraphicsStateSequence,
    testing::Values(
        Sequence{"SameTextTwiceIsWrittenOnce", {process(A, k, A + " "), process(A, k, "")}},
        Sequence{"ANewTextReplacesTheOld", {process(A, k, A + " "), process(B, k, B + " "), process(A, k, A + " ")}},
        Sequence{"LeadingBlankIsTrimmedFromTheAnswerButStored", {process(" " + A, k, A + " "), process(A, k, A + " ")}},
        Sequence{"EveryAsciiWhiteSpaceIsTrimmed", {process("\t\r\n\v\f " + A + " \f\v\n\r\t", k, A + " ")}},
        Sequence{"OtherBytesAreNotTrimmed", {process("\xA0" + A + "\xA0", k, "\xA0" + A + "\xA0 ")}},
        Sequence{"InnerBlanksStay", {process("1  0 0 RG", k, "1  0 0 RG ")}},
        Sequence{"TextOfBlanksAnswersOneBlank", {process("   ", k, " "), process("   ", k, "")}},
        Sequence{"EmptyTextUnderANewKeyIsRecorded", {process("", k, " "), process("", k, "")}},
        Sequence{"TextsDifferingInCaseDiffer", {process("0 g", k, "0 g "), process("0 G", k, "0 G ")}},
        Sequence{"KeysAreKeptApart", {process(A, "fill", A + " "), process(A, "stroke", A + " "),
                                      process(A, "fill", "")}},
        Sequence{"KeysDifferingInCaseDiffer", {process(A, "k", A + " "), process(A, "K", A + " ")}},
        Sequence{"PushedCopyKnowsTheTextAndPopRestoresTheStateBelow",
                 {process(A, k, A + " "), push(), process(A, k, ""), process(B, k, B + " "), pop(),
                  process(B, k, B + " ")}},
        Sequence{"SettingBackAfterPopWritesAgain",
                 {process(A, k, A + " "), push(), process(B, k, B + " "), pop(), process(A, k, "")}},
        Sequence{"NestedPushesPopInTurn", {push(), process(A, k, A + " "), push(), process(A, k, ""), pop(),
                                           process(A, k, ""), pop(), process(A, k, A + " ")}},
        Sequence{"PopOfTheBaseStateDoesNothing",
                 {process(A, k, A + " "), pop(""), process(A, k, ""), pop(""), push(), pop(), pop("")}}),
    [](const testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// ---- the states themselves ------------------------------------------------------------------

TEST(PDFGraphicsState, NewStackHoldsOneEmptyState) {
  PDFGraphicsState stack;
  ASSERT_NE(stack.CurrentState(), nullptr);
  // A new stack's top is a real state with no entries, so every key starts absent.
  EXPECT_EQ(stack.CurrentState()->Count(), 0);
}

TEST(PDFGraphicsState, ProcessStoresTheTextUntrimmed) {
  PDFGraphicsState stack;
  stack.Process(" 0.5 g\n", "fill");
  // The stored value keeps its blanks and newline even though Process answers the trimmed text.
  EXPECT_EQ(entriesOf(*stack.CurrentState()), (Entries{{"fill", " 0.5 g\n"}}));
}

TEST(PDFGraphicsState, CurrentStateIsTheTopStateItselfNotACopy) {
  PDFGraphicsState stack;
  // Setting the entry through the returned pointer makes Process see "0 g" as current, which holds
  // only if the pointer refers to the live top state.
  stack.CurrentState()->Value("fill", "0 g");
  EXPECT_EQ(stack.Process("0 g", "fill"), "");
  EXPECT_EQ(stack.CurrentState(), stack.CurrentState());
}

TEST(PDFGraphicsState, PushPutsANewStateOnTopAndPopBringsBackTheOneBelow) {
  PDFGraphicsState stack;
  auto base = stack.CurrentState();
  stack.Push();
  auto pushed = stack.CurrentState();
  EXPECT_NE(pushed, base);
  stack.Push();
  EXPECT_NE(stack.CurrentState(), pushed);
  stack.Pop();
  EXPECT_EQ(stack.CurrentState(), pushed);
  stack.Pop();
  EXPECT_EQ(stack.CurrentState(), base);
  // A third Pop finds only the base state left and keeps it on top.
  stack.Pop();
  EXPECT_EQ(stack.CurrentState(), base);
}

TEST(PDFGraphicsState, PushCopiesEveryEntryInTheStatesKeyOrder) {
  PDFGraphicsState stack;
  stack.Process("1 w", "width");
  stack.Process("0 G", "stroke");
  stack.Process("0 g", "fill");
  // Replacing width keeps its first position, so the order stays width, stroke, fill, with the
  // newer "2 w".
  stack.Process("2 w", "width");
  const Entries before = entriesOf(*stack.CurrentState());
  stack.Push();
  EXPECT_EQ(entriesOf(*stack.CurrentState()), before);
  EXPECT_EQ(before, (Entries{{"width", "2 w"}, {"stroke", "0 G"}, {"fill", "0 g"}}));
}

TEST(PDFGraphicsState, ChangesAfterAPushNeverReachTheStateBelow) {
  PDFGraphicsState stack;
  stack.Process("1 w", "width");
  stack.Process("0 g", "fill");
  auto below = stack.CurrentState();
  const Entries before = entriesOf(*below);

  stack.Push();
  stack.Process("3 w", "width");
  stack.Process("1 0 0 RG", "stroke");
  // Remove on the copy must not touch the state below, which is checked both before and after the
  // pop.
  stack.CurrentState()->Remove("fill");
  EXPECT_EQ(entriesOf(*below), before);

  stack.Pop();
  EXPECT_EQ(entriesOf(*stack.CurrentState()), before);
}

// ---- yielding ---------------------------------------------------------------------------------

class PDFGraphicsStateYield : public testing::Test {
protected:
  void SetUp() override {
    // Counts each yield reported through the background-task hook; TearDown clears the hook so
    // later tests run without this fixture's counter.
    fw::SetBackgroundTaskHook([this] { ++yields; });
  }
  void TearDown() override { fw::SetBackgroundTaskHook(nullptr); }

  int yields = 0;
};

TEST_F(PDFGraphicsStateYield, PushYieldsOncePerCopiedEntry) {
  PDFGraphicsState stack;
  stack.Process("1 w", "width");
  stack.Process("0 G", "stroke");
  stack.Process("0 g", "fill");
  // Reset so that only the yields made by Push are counted, not any made by the three Process
  // calls.
  yields = 0;
  stack.Push();
  EXPECT_EQ(yields, 3);
}

TEST_F(PDFGraphicsStateYield, PushOfAnEmptyStateDoesNotYield) {
  PDFGraphicsState stack;
  stack.Push();
  EXPECT_EQ(yields, 0);
  EXPECT_EQ(stack.CurrentState()->Count(), 0);
}

}  // namespace
