#include "framework/core/Dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/core/KeyNotFoundException.h"
#include "framework/core/OutOfBoundsException.h"

namespace {

using Dict = fw::Dictionary<std::string, std::string>;

std::vector<std::pair<std::string, std::string>> entriesOf(const Dict& dict) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int32_t i = 0; i < dict.Count(); ++i) entries.emplace_back(dict.Key(i), dict.ValueAt(i));
  return entries;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

TEST(Dictionary, NewDictionaryIsEmpty) {
  Dict dict;
  EXPECT_EQ(dict.Count(), 0);
  EXPECT_FALSE(dict.HasKey(""));
  EXPECT_EQ(dict.begin(), dict.end());
}

TEST(Dictionary, KeepsKeysInTheOrderTheyWereFirstStored) {
  Dict dict;
  dict.Value("w", "1 w");
  dict.Value("G", "0 G");
  dict.Value("g", "1 g");
  EXPECT_EQ(entriesOf(dict), (Entries{{"w", "1 w"}, {"G", "0 G"}, {"g", "1 g"}}));
}

TEST(Dictionary, StoringUnderAnExistingKeyReplacesTheValueInPlace) {
  Dict dict;
  dict.Value("a", "1");
  dict.Value("b", "2");
  dict.Value("c", "3");
  dict.Value("a", "one");
  EXPECT_EQ(entriesOf(dict), (Entries{{"a", "one"}, {"b", "2"}, {"c", "3"}}));
}

TEST(Dictionary, KeysAreCaseSensitiveAndExact) {
  Dict dict;
  dict.Value("g", "lower");
  dict.Value("G", "upper");
  dict.Value("g ", "blank");
  EXPECT_EQ(dict.Count(), 3);
  EXPECT_EQ(dict.Value("g"), "lower");
  EXPECT_EQ(dict.Value("G"), "upper");
}

TEST(Dictionary, ValueOfAMissingKeyRaisesKeyNotFound) {
  Dict dict;
  EXPECT_THROW(dict.Value("x"), fw::KeyNotFoundException);
  dict.Value("x", "1");
  EXPECT_EQ(dict.Value("x"), "1");
  EXPECT_THROW(dict.Value("X"), fw::KeyNotFoundException);
}

TEST(Dictionary, LookupAnswersTheFallbackForAMissingKey) {
  Dict dict;
  dict.Value("k", "stored");
  EXPECT_EQ(dict.Lookup("k", "fallback"), "stored");
  EXPECT_EQ(dict.Lookup("other", "fallback"), "fallback");
  EXPECT_EQ(dict.Count(), 1);
}

TEST(Dictionary, IndexOutsideTheEntriesRaisesOutOfBounds) {
  Dict dict;
  dict.Value("a", "1");
  dict.Value("b", "2");
  for (int32_t index : {-1, 2, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(dict.Key(index), fw::OutOfBoundsException);
    EXPECT_THROW(dict.ValueAt(index), fw::OutOfBoundsException);
  }
  EXPECT_EQ(dict.Key(1), "b");
}

TEST(Dictionary, RemoveClosesTheGapAndKeepsTheOrder) {
  Dict dict;
  dict.Value("a", "1");
  dict.Value("b", "2");
  dict.Value("c", "3");
  dict.Remove("b");
  EXPECT_EQ(entriesOf(dict), (Entries{{"a", "1"}, {"c", "3"}}));
  dict.Value("b", "again");
  EXPECT_EQ(dict.Key(2), "b");
}

TEST(Dictionary, RemovingAMissingKeyRaisesKeyNotFoundAndChangesNothing) {
  Dict dict;
  dict.Value("a", "1");
  EXPECT_THROW(dict.Remove("b"), fw::KeyNotFoundException);
  EXPECT_EQ(entriesOf(dict), (Entries{{"a", "1"}}));
}

TEST(Dictionary, ClearRemovesEverything) {
  Dict dict;
  dict.Value("a", "1");
  dict.Clear();
  EXPECT_EQ(dict.Count(), 0);
  EXPECT_FALSE(dict.HasKey("a"));
}

TEST(Dictionary, CopiesAreIndependent) {
  Dict original;
  original.Value("a", "1");
  Dict copy = original;
  copy.Value("a", "changed");
  copy.Value("b", "2");
  EXPECT_EQ(entriesOf(original), (Entries{{"a", "1"}}));
}

TEST(Dictionary, IteratesInKeyOrder) {
  Dict dict;
  dict.Value("z", "1");
  dict.Value("a", "2");
  std::string keys;
  for (const auto& [key, value] : dict) keys += key;
  EXPECT_EQ(keys, "za");
}

}  // namespace
