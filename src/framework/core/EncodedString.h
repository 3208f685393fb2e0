#pragma once

#include <optional>
#include <string>
#include <utility>

#include "framework/core/TextEncoding.h"

namespace fw {

// A string of bytes that carries the label of its encoding, or none. Plain std::string
// is the program's unlabelled byte string; this type is for the places that look at the
// label (the string buffer's conversions).
struct EncodedString {
  std::string bytes;
  std::optional<TextEncoding> encoding;

  EncodedString() = default;
  EncodedString(std::string text, std::optional<TextEncoding> label)
      : bytes(std::move(text)), encoding(label) {}

  static EncodedString UTF8(std::string text) { return {std::move(text), Encodings::UTF8()}; }

  // The same text converted to the target; unlabelled bytes are only relabelled.
  EncodedString ConvertedTo(const TextEncoding& target) const {
    if (!encoding) return {bytes, target};
    return {ConvertEncoding(bytes, *encoding, target), target};
  }
};

}  // namespace fw
