/*
 * Keeps a stack of key-to-text dictionaries and emits an operator only when its text differs from
 * what the top state already records under that key, so repeated settings produce no output. Push
 * copies the top state, and Pop discards everything recorded since the matching Push. After a "Q",
 * Process therefore compares against the earlier state again and re-emits settings that were
 * undone.
 */
#include "pdf/foundation/PDFGraphicsState.h"

#include <string_view>

#include "framework/core/BackgroundTasks.h"

namespace {

bool isAsciiWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Removes ASCII white space at both ends; an all-blank text becomes empty, so Process answers just
// " ".
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isAsciiWhiteSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

PDFGraphicsState::PDFGraphicsState() { mStack.push_back(std::make_shared<State>()); }

std::string PDFGraphicsState::Push() {
  const auto current = CurrentState();
  auto copy = std::make_shared<State>();
  // Copies key by key, so later changes to the new top leave the state below untouched.
  for (int32_t index = 0; index < current->Count(); ++index) {
    copy->Value(current->Key(index), current->ValueAt(index));
    fw::YieldToBackgroundTasks();
  }
  mStack.push_back(std::move(copy));
  return "q";
}

std::string PDFGraphicsState::Pop() {
  // The base state stays: a "Q" without its "q" would unbalance the content stream.
  if (mStack.size() <= 1) return "";
  mStack.pop_back();
  return "Q";
}

std::string PDFGraphicsState::Process(const std::string& text, const std::string& key) {
  State& state = *CurrentState();
  // Compares the untrimmed text: "1 w" and "1 w " count as different. For example, Process("0 g",
  // "fill") answers "0 g " the first time and "" the second.
  if (state.HasKey(key) && state.Value(key) == text) return "";
  state.Value(key, text);
  std::string answer(trimmed(text));
  answer += ' ';
  return answer;
}

std::shared_ptr<PDFGraphicsState::State> PDFGraphicsState::CurrentState() { return mStack.back(); }
