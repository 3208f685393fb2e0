#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/Dictionary.h"

// The stack of graphics states a page hands to its content objects while its content
// stream is made; a state holds, per key, the operator text last recorded under it.
class PDFGraphicsState {
public:
  using State = fw::Dictionary<std::string, std::string>;

  // One empty base state.
  PDFGraphicsState();
  virtual ~PDFGraphicsState() = default;

  // Puts a copy of the current state on top; answers "q".
  virtual std::string Push();
  // Removes the top state; answers "Q". The base state is never removed: a Pop with only
  // the base state left does nothing and answers "".
  virtual std::string Pop();
  // Records the text under the key; answers the trimmed text and one blank, or "" when
  // the current state holds that text under the key already.
  virtual std::string Process(const std::string& text, const std::string& key);
  // The top state itself.
  virtual std::shared_ptr<State> CurrentState();

protected:
  std::vector<std::shared_ptr<State>> mStack;
};
