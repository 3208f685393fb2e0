/*
 * Tests EncodedString, a byte string with an optional encoding label. The UTF8 factory labels its
 * bytes, and a default value has neither bytes nor label. ConvertedTo returns a new value in the
 * target encoding: it transcodes labelled bytes and only relabels unlabelled ones, and it leaves
 * its source unchanged.
 */
#include "framework/core/EncodedString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fw::EncodedString;
using fw::Encodings;

TEST(EncodedString, UTF8FactoryLabelsTheBytes) {
  EncodedString text = EncodedString::UTF8("\xC3\xA4");
  EXPECT_EQ(text.bytes, "\xC3\xA4");
  ASSERT_TRUE(text.encoding.has_value());
  EXPECT_EQ(*text.encoding, Encodings::UTF8());
}

TEST(EncodedString, DefaultHasNoBytesAndNoLabel) {
  EncodedString text;
  EXPECT_EQ(text.bytes, "");
  EXPECT_FALSE(text.encoding.has_value());
}

TEST(EncodedString, LabelledTextIsConvertedToTheTarget) {
  EncodedString converted = EncodedString::UTF8("K\xC3\xA4se").ConvertedTo(Encodings::MacRoman());
  EXPECT_EQ(converted.bytes, "K\x8Ase");
  ASSERT_TRUE(converted.encoding.has_value());
  EXPECT_EQ(*converted.encoding, Encodings::MacRoman());
}

TEST(EncodedString, UnlabelledBytesAreOnlyRelabelled) {
  // With no label there is no encoding to convert from, so the bytes pass through unchanged and
  // only gain the target's label.
  EncodedString raw("\xC3\xA4\xFF", std::nullopt);
  EncodedString relabelled = raw.ConvertedTo(Encodings::ISOLatin1());
  EXPECT_EQ(relabelled.bytes, "\xC3\xA4\xFF");
  ASSERT_TRUE(relabelled.encoding.has_value());
  EXPECT_EQ(*relabelled.encoding, Encodings::ISOLatin1());
}

TEST(EncodedString, ConversionLeavesTheOriginalAlone) {
  const EncodedString original = EncodedString::UTF8("\xC3\xA4");
  EncodedString converted = original.ConvertedTo(Encodings::UTF16LE());
  // The expected value is built with an explicit length of 2 because it holds a zero byte at which
  // a plain literal would end.
  EXPECT_EQ(converted.bytes, std::string("\xE4\0", 2));
  EXPECT_EQ(original.bytes, "\xC3\xA4");
  EXPECT_EQ(*original.encoding, Encodings::UTF8());
}

}  // namespace
