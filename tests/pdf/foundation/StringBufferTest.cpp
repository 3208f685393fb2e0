#include "pdf/foundation/StringBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/EncodedString.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"
#include "framework/core/TextEncoding.h"

namespace {

using fw::EncodedString;
using fw::Encodings;
using fw::TextEncoding;
using Label = std::optional<TextEncoding>;

constexpr const char* kUmlautUTF8 = "\xC3\xA4";   // U+00E4 in UTF-8
constexpr const char* kUmlautLatin1 = "\xE4";     // U+00E4 in ISO Latin 1

// Gives the tests a look at the protected one-byte search, which Find only reaches for
// one-byte patterns.
class InspectableBuffer : public StringBuffer {
public:
  using StringBuffer::FindOne;
  using StringBuffer::StringBuffer;
};

std::shared_ptr<StringBuffer> bufferOf(const std::string& bytes, Label label = Encodings::UTF8()) {
  return std::make_shared<StringBuffer>(EncodedString(bytes, label));
}

EncodedString raw(const std::string& bytes) { return {bytes, std::nullopt}; }

int32_t codeOf(const Label& label) { return label ? label->code() : -1; }

// ---- construction and conversion -----------------------------------------------------------

TEST(StringBuffer, NewBufferIsEmptyUtf8With16Bytes) {
  StringBuffer buffer;
  EXPECT_EQ(buffer.ByteLength(), 0);
  EXPECT_EQ(buffer.BufferSize(), 16);
  ASSERT_TRUE(buffer.Encoding().has_value());
  EXPECT_EQ(buffer.Encoding()->code(), TextEncoding::kUTF8Code);
  EXPECT_EQ(buffer.Operator_Convert(), "");
}

TEST(StringBuffer, ConstructorFromTextKeepsBytesAndLabel) {
  struct Case {
    const char* name;
    std::string bytes;
    Label label;
    int64_t capacity;
  };
  const std::vector<Case> cases = {
      {"short UTF-8", "abc", Encodings::UTF8(), 16},
      {"Latin 1", std::string(20, '\xE4'), Encodings::ISOLatin1(), 20},
      {"no label", std::string("\x00\xFF\x01", 3), std::nullopt, 16},
      {"empty", "", Encodings::UTF8(), 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringBuffer buffer{EncodedString(c.bytes, c.label)};
    EXPECT_EQ(buffer.Operator_Convert(), c.bytes);
    EXPECT_EQ(buffer.ByteLength(), static_cast<int64_t>(c.bytes.size()));
    EXPECT_EQ(buffer.BufferSize(), c.capacity);
    EXPECT_EQ(codeOf(buffer.Encoding()), codeOf(c.label));
    const EncodedString back = buffer.ToEncodedString();
    EXPECT_EQ(back.bytes, c.bytes);
    EXPECT_EQ(codeOf(back.encoding), codeOf(c.label));
  }
}

TEST(StringBuffer, ConstructorFromBufferCopiesBytesEncodingAndCapacity) {
  auto original = bufferOf("\xE4\xF6", Encodings::ISOLatin1());
  original->Append(std::string(100, 'x'));
  StringBuffer copy(original);
  EXPECT_EQ(copy.Operator_Convert(), original->Operator_Convert());
  EXPECT_EQ(copy.BufferSize(), 128);
  EXPECT_EQ(codeOf(copy.Encoding()), TextEncoding::kISOLatin1Code);
  copy.Append("y");
  EXPECT_EQ(original->ByteLength(), 102) << "the copy must not share storage";
}

TEST(StringBuffer, ConversionFromTextSetsTheBufferUpAnew) {
  StringBuffer buffer;
  buffer.Append(std::string(300, 'x'));
  buffer.Operator_ConvertFrom(EncodedString(kUmlautLatin1, Encodings::ISOLatin1()));
  EXPECT_EQ(buffer.Operator_Convert(), kUmlautLatin1);
  EXPECT_EQ(buffer.BufferSize(), 16);
  EXPECT_EQ(codeOf(buffer.Encoding()), TextEncoding::kISOLatin1Code);
}

// ---- capacity --------------------------------------------------------------------------------

TEST(StringBuffer, AppendGrowsTheCapacityByDoubling) {
  struct Case {
    const char* name;
    int64_t initialBytes;  // -1: a new, empty buffer
    int64_t appended;
    int64_t capacity;
  };
  const std::vector<Case> cases = {
      {"16 into a new buffer", -1, 16, 16},     {"17 into a new buffer", -1, 17, 32},
      {"100 into a new buffer", -1, 100, 128},  {"text of 40 bytes", 40, 0, 40},
      {"one more after 40 bytes", 40, 1, 80},   {"text of 5 bytes", 5, 0, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringBuffer buffer;
    if (c.initialBytes >= 0)
      buffer.Operator_ConvertFrom(EncodedString::UTF8(std::string(static_cast<size_t>(c.initialBytes), 'a')));
    buffer.Append(std::string(static_cast<size_t>(c.appended), 'b'));
    EXPECT_EQ(buffer.BufferSize(), c.capacity);
    EXPECT_EQ(buffer.ByteLength(), std::max<int64_t>(c.initialBytes, 0) + c.appended);
  }
}

TEST(StringBuffer, RemoveShrinksByQuartersWhileMoreThanFourTimesTooLarge) {
  struct Case {
    int64_t initialBytes;  // also the initial capacity
    int64_t kept;
    int64_t capacity;
  };
  const std::vector<Case> cases = {
      {1024, 10, 16},  {1024, 100, 256}, {1024, 0, 16}, {1024, 256, 1024}, {1024, 255, 256},
      {1024, 1023, 1024}, {41, 10, 16},  {41, 11, 41},  {40, 10, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kept << " of " << c.initialBytes << " bytes kept");
    auto buffer = bufferOf(std::string(static_cast<size_t>(c.initialBytes), 'z'));
    ASSERT_EQ(buffer->BufferSize(), c.initialBytes);
    buffer->Remove(c.kept + 1, c.initialBytes);
    EXPECT_EQ(buffer->ByteLength(), c.kept);
    EXPECT_EQ(buffer->BufferSize(), c.capacity);
  }
}

TEST(StringBuffer, BufferSizeAssignmentKeepsBytesAndNeverGoesBelow16) {
  StringBuffer buffer;
  buffer.Append("abcdef");
  buffer.BufferSize(3);
  EXPECT_EQ(buffer.BufferSize(), 16);
  EXPECT_EQ(buffer.Operator_Convert(), "abcdef");
  buffer.BufferSize(1000);
  EXPECT_EQ(buffer.BufferSize(), 1000);
  EXPECT_EQ(buffer.Operator_Convert(), "abcdef");
}

// Many appends of changing sizes, as a writer makes them, must keep every byte in order and
// keep the capacity within a doubling of the contents.
TEST(StringBuffer, ManyAppendsKeepEveryByteAndAtMostDoubleCapacity) {
  StringBuffer buffer;
  std::string expected;
  for (int round = 0; round < 2000; ++round) {
    std::string piece(static_cast<size_t>(round % 97 + round % 7 * 300), static_cast<char>('A' + round % 26));
    buffer.Append(piece);
    expected += piece;
  }
  buffer.Append(std::string(3 * 1024 * 1024, '\xFF'));
  expected += std::string(3 * 1024 * 1024, '\xFF');
  EXPECT_EQ(buffer.ByteLength(), static_cast<int64_t>(expected.size()));
  EXPECT_TRUE(buffer.Operator_Convert() == expected);
  EXPECT_LT(buffer.BufferSize(), 2 * buffer.ByteLength());
}

// ---- Remove and Insert -------------------------------------------------------------------------

TEST(StringBuffer, RemoveCutsTheLengthAndIgnoresPositionsOutside) {
  struct Case {
    int64_t position;
    int64_t length;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {3, 100, "ab"}, {0, 1, "abcdef"}, {7, 1, "abcdef"}, {1, 0, "abcdef"}, {2, -1, "abcdef"},
      {-1, 3, "abcdef"}, {2, 2, "adef"}, {6, 1, "abcde"}, {1, 6, ""}, {1, 1, "bcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Remove(" << c.position << ", " << c.length << ")");
    auto buffer = bufferOf("abcdef");
    buffer->Remove(c.position, c.length);
    EXPECT_EQ(buffer->Operator_Convert(), c.expected);
  }
}

TEST(StringBuffer, InsertPutsBytesAtThePosition) {
  struct Case {
    std::string initial;
    int64_t position;
    std::string inserted;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abcdef", 7, "XY", "abcdefXY"},
      {"abcdef", 1, "XY", "XYabcdef"},
      {"abcdef", 4, "XY", "abcXYdef"},
      {"abcdef", 6, "XY", "abcdeXYf"},
      {"abcdef", 3, "", "abcdef"},
      {"", 1, "XY", "XY"},
      {"abcdefghijklmnop", 2, "0123456789", "a0123456789bcdefghijklmnop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Insert(" << c.position << ", " << c.inserted << ") into " << c.initial);
    auto buffer = bufferOf(c.initial);
    buffer->Insert(c.position, c.inserted);
    EXPECT_EQ(buffer->Operator_Convert(), c.expected);
  }
}

TEST(StringBuffer, InsertOutsideRaisesOutOfBoundsAndChangesNothing) {
  auto other = bufferOf("XY");
  for (int64_t position : {int64_t{0}, int64_t{8}, int64_t{-1}, int64_t{100}}) {
    SCOPED_TRACE(testing::Message() << "position " << position);
    auto buffer = bufferOf("abcdef");
    EXPECT_THROW(buffer->Insert(position, std::string_view("XY")), fw::OutOfBoundsException);
    EXPECT_THROW(buffer->Insert(position, EncodedString::UTF8("XY")), fw::OutOfBoundsException);
    EXPECT_THROW(buffer->Insert(position, other), fw::OutOfBoundsException);
    EXPECT_EQ(buffer->Operator_Convert(), "abcdef");
    EXPECT_EQ(buffer->BufferSize(), 16);
  }
}

TEST(StringBuffer, InsertGrowsByDoubling) {
  auto buffer = bufferOf(std::string(16, 'a'));
  buffer->Insert(5, std::string(20, 'b'));
  EXPECT_EQ(buffer->BufferSize(), 64);
  EXPECT_EQ(buffer->Operator_Convert(), std::string(4, 'a') + std::string(20, 'b') + std::string(12, 'a'));
}

// ---- encodings -------------------------------------------------------------------------------

// The incoming-text rule: a labelled text is converted only when the buffer has an encoding
// too and the two differ.
TEST(StringBuffer, AppendOfTextConvertsOnlyBetweenTwoDifferentEncodings) {
  struct Case {
    const char* name;
    Label bufferLabel;
    EncodedString text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Latin 1 into UTF-8", Encodings::UTF8(), {kUmlautLatin1, Encodings::ISOLatin1()}, kUmlautUTF8},
      {"UTF-8 into Latin 1", Encodings::ISOLatin1(), {kUmlautUTF8, Encodings::UTF8()}, kUmlautLatin1},
      {"same encoding", Encodings::UTF8(), {kUmlautUTF8, Encodings::UTF8()}, kUmlautUTF8},
      {"unlabelled text", Encodings::UTF8(), {kUmlautLatin1, std::nullopt}, kUmlautLatin1},
      {"buffer without encoding", std::nullopt, {kUmlautLatin1, Encodings::ISOLatin1()}, kUmlautLatin1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = bufferOf(">", c.bufferLabel);
    buffer->Append(c.text);
    EXPECT_EQ(buffer->Operator_Convert(), ">" + c.expected);
    buffer->Insert(1, c.text);
    EXPECT_EQ(buffer->Operator_Convert(), c.expected + ">" + c.expected);
  }
}

TEST(StringBuffer, PlainBytesAreNeverConverted) {
  auto buffer = bufferOf("", Encodings::ISOLatin1());
  buffer->Append(std::string_view(kUmlautUTF8));
  buffer->Insert(1, std::string_view("\xFF"));
  EXPECT_EQ(buffer->Operator_Convert(), std::string("\xFF") + kUmlautUTF8);
}

struct BufferPairCase {
  const char* name;
  Label ownLabel;
  Label otherLabel;
  std::string otherBytes;
  std::string expected;  // the bytes that arrive
};

const std::vector<BufferPairCase>& bufferPairCases() {
  static const std::vector<BufferPairCase> cases = {
      {"Latin 1 into UTF-8", Encodings::UTF8(), Encodings::ISOLatin1(), kUmlautLatin1, kUmlautUTF8},
      {"UTF-8 into Latin 1", Encodings::ISOLatin1(), Encodings::UTF8(), kUmlautUTF8, kUmlautLatin1},
      {"other without encoding", Encodings::UTF8(), std::nullopt, kUmlautLatin1, kUmlautLatin1},
      {"own without encoding", std::nullopt, Encodings::ISOLatin1(), kUmlautLatin1, kUmlautLatin1},
      {"same encoding", Encodings::UTF8(), Encodings::UTF8(), kUmlautUTF8, kUmlautUTF8},
  };
  return cases;
}

TEST(StringBuffer, AppendOfBufferConvertsOnlyBetweenTwoDifferentEncodings) {
  for (const auto& c : bufferPairCases()) {
    SCOPED_TRACE(c.name);
    auto buffer = bufferOf("<>", c.ownLabel);
    auto other = bufferOf(c.otherBytes, c.otherLabel);
    buffer->Append(other);
    EXPECT_EQ(buffer->Operator_Convert(), "<>" + c.expected);
    EXPECT_EQ(codeOf(buffer->Encoding()), codeOf(c.ownLabel));
    EXPECT_EQ(other->Operator_Convert(), c.otherBytes);
  }
}

TEST(StringBuffer, InsertOfBufferConvertsOnlyBetweenTwoDifferentEncodings) {
  for (const auto& c : bufferPairCases()) {
    SCOPED_TRACE(c.name);
    auto buffer = bufferOf("<>", c.ownLabel);
    auto other = bufferOf(c.otherBytes, c.otherLabel);
    buffer->Insert(2, other);
    EXPECT_EQ(buffer->Operator_Convert(), "<" + c.expected + ">");
    EXPECT_EQ(codeOf(buffer->Encoding()), codeOf(c.ownLabel));
    EXPECT_EQ(other->Operator_Convert(), c.otherBytes);
    EXPECT_EQ(codeOf(other->Encoding()), codeOf(c.otherLabel)) << "the other buffer must not be re-encoded";
  }
}

TEST(StringBuffer, BufferAppendedOrInsertedIntoItselfDoubles) {
  auto buffer = bufferOf("0123456789ab");
  buffer->Append(buffer);
  EXPECT_EQ(buffer->Operator_Convert(), "0123456789ab0123456789ab");
  EXPECT_EQ(buffer->BufferSize(), 32);

  auto inserted = bufferOf("abc");
  inserted->Insert(2, inserted);
  EXPECT_EQ(inserted->Operator_Convert(), "aabcbc");
}

TEST(StringBuffer, EncodingAssignment) {
  struct Case {
    const char* name;
    Label initialLabel;
    std::string initialBytes;
    Label assigned;
    std::string expectedBytes;
    int64_t expectedCapacity;
  };
  std::string longUTF8(30, 'x');
  for (int i = 0; i < 10; ++i) longUTF8 += kUmlautUTF8;
  const std::vector<Case> cases = {
      {"UTF-8 to Latin 1", Encodings::UTF8(), kUmlautUTF8, Encodings::ISOLatin1(), kUmlautLatin1, 16},
      {"long UTF-8 to Latin 1, capacity exact", Encodings::UTF8(), longUTF8, Encodings::ISOLatin1(),
       std::string(30, 'x') + std::string(10, '\xE4'), 40},
      {"none keeps the bytes", Encodings::UTF8(), kUmlautUTF8, std::nullopt, kUmlautUTF8, 16},
      {"unlabelled bytes are only relabelled", std::nullopt, kUmlautLatin1, Encodings::UTF8(), kUmlautLatin1, 16},
      {"Latin 1 to UTF-16BE", Encodings::ISOLatin1(), "A\xE4", Encodings::UTF16BE(),
       std::string("\x00\x41\x00\xE4", 4), 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = bufferOf(c.initialBytes, c.initialLabel);
    buffer->Encoding(c.assigned);
    EXPECT_EQ(buffer->Operator_Convert(), c.expectedBytes);
    EXPECT_EQ(buffer->ByteLength(), static_cast<int64_t>(c.expectedBytes.size()));
    EXPECT_EQ(buffer->BufferSize(), c.expectedCapacity);
    EXPECT_EQ(codeOf(buffer->Encoding()), codeOf(c.assigned));
  }
}

TEST(StringBuffer, AssigningTheSameEncodingChangesNothing) {
  StringBuffer buffer;
  buffer.Append(std::string(20, 'q'));
  buffer.Encoding(Encodings::UTF8());
  EXPECT_EQ(buffer.BufferSize(), 32) << "a re-encoding would have cut the capacity to 20";
  EXPECT_EQ(buffer.Operator_Convert(), std::string(20, 'q'));
}

TEST(StringBuffer, WithoutEncodingLaterTextsKeepTheirBytes) {
  auto buffer = bufferOf(kUmlautUTF8);
  buffer->Encoding(std::nullopt);
  EXPECT_EQ(buffer->Operator_Convert(), kUmlautUTF8);
  buffer->Append(EncodedString(kUmlautLatin1, Encodings::ISOLatin1()));
  EXPECT_EQ(buffer->Operator_Convert(), std::string(kUmlautUTF8) + kUmlautLatin1);
  EXPECT_FALSE(buffer->ToEncodedString().encoding.has_value());
}

// ---- Equals ----------------------------------------------------------------------------------

TEST(StringBuffer, EqualsComparesEncodingLengthAndBytesButNotCapacity) {
  struct Case {
    const char* name;
    std::string bytes;
    Label label;
    int64_t capacity;
    bool expected;
  };
  const std::string reference = "0123456789abcdefghij";  // 20 bytes: one byte beyond 4-byte steps
  const std::vector<Case> cases = {
      {"identical", reference, Encodings::UTF8(), 32, true},
      {"larger capacity", reference, Encodings::UTF8(), 4096, true},
      {"other encoding", reference, Encodings::ISOLatin1(), 32, false},
      {"no encoding", reference, std::nullopt, 32, false},
      {"shorter", reference.substr(0, 19), Encodings::UTF8(), 32, false},
      {"last byte differs", "0123456789abcdefghiX", Encodings::UTF8(), 32, false},
      {"first byte differs", "X123456789abcdefghij", Encodings::UTF8(), 32, false},
  };
  auto own = bufferOf(reference);
  own->BufferSize(32);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto other = bufferOf(c.bytes, c.label);
    other->BufferSize(c.capacity);
    EXPECT_EQ(own->Equals(other), c.expected);
    EXPECT_EQ(other->Equals(own), c.expected);
  }
}

TEST(StringBuffer, EmptyBuffersAreEqual) {
  auto empty = std::make_shared<StringBuffer>();
  EXPECT_TRUE(StringBuffer().Equals(empty));
}

// ---- Nil arguments ---------------------------------------------------------------------------

TEST(StringBuffer, NilBufferArgumentRaisesBeforeAnythingChanges) {
  struct Case {
    const char* name;
    std::function<void(StringBuffer&)> call;
  };
  const std::shared_ptr<StringBuffer> nil;
  const std::vector<Case> cases = {
      {"Append", [&](StringBuffer& b) { b.Append(nil); }},
      {"Insert in the middle", [&](StringBuffer& b) { b.Insert(2, nil); }},
      {"Insert at the end", [&](StringBuffer& b) { b.Insert(4, nil); }},
      {"Insert at an invalid position", [&](StringBuffer& b) { b.Insert(0, nil); }},
      {"Equals", [&](StringBuffer& b) { static_cast<void>(b.Equals(nil)); }},
      {"Constructor", [&](StringBuffer&) { StringBuffer copy(nil); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StringBuffer buffer{EncodedString::UTF8("abc")};
    EXPECT_THROW(c.call(buffer), fw::NilObjectException);
    EXPECT_EQ(buffer.Operator_Convert(), "abc");
    EXPECT_EQ(buffer.BufferSize(), 16);
  }
}

// ---- Find, Replace, ReplaceAll -----------------------------------------------------------------

TEST(StringBuffer, FindAnswersTheFirstMatchAtOrAfterTheStart) {
  struct Case {
    std::string pattern;
    int64_t start;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {"cd", 1, 3}, {"cd", 4, 5}, {"cd", 6, 0}, {"abcdcd", 1, 1}, {"c", 1, 3}, {"", 1, 0},
      {"c", 4, 5},  {"c", 6, 0},  {"dc", 1, 4}, {"abcdcdx", 1, 0}, {"xcd", 1, 0}, {"cd", 7, 0},
      {"cd", 5, 5}, {"bcd", 2, 2}, {"d", 100, 0}, {"cdc", 1, 3},   {"acd", 1, 0},
  };
  auto buffer = bufferOf("abcdcd");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Find(" << c.pattern << ", " << c.start << ")");
    EXPECT_EQ(buffer->Find(EncodedString::UTF8(c.pattern), c.start), c.expected);
    if (c.start == 1) {
      EXPECT_EQ(buffer->Find(EncodedString::UTF8(c.pattern)), c.expected);
    }
  }
}

// A pattern whose bytes repeat makes the skip table matter: the rightmost occurrence before
// the last byte must decide the shift, or a match is jumped over.
TEST(StringBuffer, FindDoesNotSkipOverMatchesOfRepetitivePatterns) {
  struct Case {
    std::string text;
    std::string pattern;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {"aaaaab", "aab", 4},
      {"abababac", "abac", 5},
      {"xxabcabdabcabc", "abcabc", 9},
      {"banana bandana", "ana", 2},
      {"ab", "abc", 0},
      {std::string("\x00\xFF\x00\xFF\xFE", 5), std::string("\xFF\xFE", 2), 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.pattern);
    auto buffer = bufferOf(c.text, std::nullopt);
    EXPECT_EQ(buffer->Find(raw(c.pattern)), c.expected);
    // The same answer as the standard library, which knows nothing of skip tables.
    const auto standard = c.text.find(c.pattern);
    EXPECT_EQ(c.expected, standard == std::string::npos ? 0 : static_cast<int64_t>(standard) + 1);
  }
}

TEST(StringBuffer, FindConvertsALabelledPatternToTheBufferEncoding) {
  auto buffer = bufferOf(std::string("x") + kUmlautUTF8 + "y");
  EXPECT_EQ(buffer->Find(EncodedString(std::string(kUmlautLatin1) + "y", Encodings::ISOLatin1())), 2);
  EXPECT_EQ(buffer->Find(raw(std::string(kUmlautLatin1) + "y")), 0);
  // A pattern of one byte is converted as well: Latin-1 "\xE9" is two bytes in UTF-8.
  auto cafe = bufferOf("caf\xC3\xA9");
  EXPECT_EQ(cafe->Find(EncodedString("\xE9", Encodings::ISOLatin1())), 4);
  EXPECT_EQ(cafe->Find(EncodedString("\xE9", Encodings::ISOLatin1()), 5), 0);
  EXPECT_EQ(cafe->Find(raw("\xE9")), 0);
}

TEST(StringBuffer, FindOneComparesOnlyTheFirstByte) {
  struct Case {
    std::string text;
    int64_t start;
    int64_t expected;
  };
  const std::vector<Case> cases = {{"c", 1, 3}, {"cz", 1, 3}, {"c", 4, 5}, {"c", 6, 0}, {"", 1, 0}, {"z", 1, 0}};
  InspectableBuffer buffer{EncodedString::UTF8("abcdcd")};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "FindOne(" << c.text << ", " << c.start << ")");
    EXPECT_EQ(buffer.FindOne(EncodedString::UTF8(c.text), c.start), c.expected);
  }
}

TEST(StringBuffer, ReplaceChangesTheFirstMatchAtOrAfterTheStart) {
  struct Case {
    std::string initial;
    std::string find;
    std::string replacement;
    int64_t start;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abcdcd", "cd", "X", 1, "abXcd"},   {"abcdcd", "cd", "X", 4, "abcdX"},
      {"abcdcd", "cd", "X", 6, "abcdcd"},  {"abcdcd", "zz", "X", 1, "abcdcd"},
      {"abcdcd", "cd", "", 1, "abcd"},     {"abcdcd", "", "X", 1, "abcdcd"},
      {"abcdcd", "d", "LONGER", 1, "abcLONGERcd"}, {"abcdcd", "abcdcd", "", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial + ": " + c.find + " -> " + c.replacement);
    auto buffer = bufferOf(c.initial);
    buffer->Replace(EncodedString::UTF8(c.find), EncodedString::UTF8(c.replacement), c.start);
    EXPECT_EQ(buffer->Operator_Convert(), c.expected);
    if (c.start == 1) {
      auto again = bufferOf(c.initial);
      again->Replace(EncodedString::UTF8(c.find), EncodedString::UTF8(c.replacement));
      EXPECT_EQ(again->Operator_Convert(), c.expected);
    }
  }
}

TEST(StringBuffer, ReplaceAllNeverSearchesTheInsertedText) {
  struct Case {
    std::string initial;
    std::string find;
    std::string replacement;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abcdcd", "cd", "X", "abXX"}, {"abcbdb", "b", "", "acd"},     {"aa", "a", "aa", "aaaa"},
      {"abc", "", "X", "abc"},       {"abc", "z", "X", "abc"},       {"aaaa", "aa", "a", "aa"},
      {"xyx", "x", "xyx", "xyxyxyx"}, {"", "a", "b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial + ": " + c.find + " -> " + c.replacement);
    auto buffer = bufferOf(c.initial);
    buffer->ReplaceAll(EncodedString::UTF8(c.find), EncodedString::UTF8(c.replacement));
    EXPECT_EQ(buffer->Operator_Convert(), c.expected);
  }
}

TEST(StringBuffer, ReplaceConvertsSearchAndReplacementToTheBufferEncoding) {
  auto buffer = bufferOf(std::string("<") + kUmlautUTF8 + ">" + kUmlautUTF8);
  buffer->ReplaceAll(EncodedString(kUmlautLatin1, Encodings::ISOLatin1()),
                     EncodedString("\xF6", Encodings::ISOLatin1()));
  EXPECT_EQ(buffer->Operator_Convert(), "<\xC3\xB6>\xC3\xB6");
}

}  // namespace
