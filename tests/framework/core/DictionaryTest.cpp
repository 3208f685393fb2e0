/*
 * Tests fw::Dictionary as an insertion-ordered map from string to string. Entries keep the order
 * of their first store, storing again replaces a value in place, and Remove closes the gap. Key
 * and ValueAt give access by index, counting from zero. A missing key raises KeyNotFoundException
 * except through Lookup, which answers a fallback, and a bad index raises OutOfBoundsException.
 * The helper entriesOf reads a dictionary back through its index accessors, so most tests compare
 * whole ordered entry lists at once.
 */
#include "framework/core/Dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/KeyNotFoundException.h"
#include "framework/core/OutOfBoundsException.h"

namespace {

using Dict = fw::Dictionary<std::string, std::string>;

// Walks indexes 0 to Count()-1, so the list it builds also shows that Key and ValueAt agree on the
// order.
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
  // The keys are stored out of sorted order, so a sorted container would fail the comparison
  // below.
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
  // The key a keeps index 0 although its latest store came last.
  dict.Value("a", "one");
  EXPECT_EQ(entriesOf(dict), (Entries{{"a", "one"}, {"b", "2"}, {"c", "3"}}));
}

TEST(Dictionary, KeysAreCaseSensitiveAndExact) {
  Dict dict;
  dict.Value("g", "lower");
  dict.Value("G", "upper");
  // A trailing blank makes a distinct third key.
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
  // Index 2 equals Count() and is already one past the last entry; the int32 extremes check that
  // no arithmetic on the index wraps into range.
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
  // A key stored again after its removal counts as new and goes to the end, at index 2.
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
  // Changing and growing the copy must leave the original's single entry as it was.
  copy.Value("a", "changed");
  copy.Value("b", "2");
  EXPECT_EQ(entriesOf(original), (Entries{{"a", "1"}}));
}

TEST(Dictionary, IteratesInKeyOrder) {
  Dict dict;
  dict.Value("z", "1");
  dict.Value("a", "2");
  std::string keys;
  // Iteration yields key and value pairs in stored order, so z comes before a.
  for (const auto& [key, value] : dict) keys += key;
  EXPECT_EQ(keys, "za");
}

TEST(Dictionary, ManyKeysKeepTheirOrderThroughStoresRemovalsAndCopies) {
  // Enough keys that the dictionary no longer searches them in order.
  Dict dict;
  Entries expected;
  for (int i = 0; i < 1000; ++i) {
    // 7919 shares no factor with 1000, so i * 7919 % 1000 visits each number 0 to 999 exactly once
    // in a scrambled order. For example, i=1 gives k919 and i=2 gives k838.
    const std::string key = "k" + std::to_string(i * 7919 % 1000);
    dict.Value(key, std::to_string(i));
    expected.emplace_back(key, std::to_string(i));
  }
  // i=0 gave k0, the first entry, so replacing its value must keep it at index 0.
  dict.Value("k0", "again");
  expected[0].second = "again";
  EXPECT_EQ(entriesOf(dict), expected);
  // k0 is the first entry, so removing it shifts every later index down by one.
  for (const std::string key : {"k500", "k0", "k999"}) {
    dict.Remove(key);
    expected.erase(std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first == key; }));
  }
  // k500 is already gone, so removing it a second time must raise.
  EXPECT_THROW(dict.Remove("k500"), fw::KeyNotFoundException);
  dict.Value("k500", "back");
  // The restored k500 counts as new and goes to the end.
  expected.emplace_back("k500", "back");
  const Dict copy = dict;
  // The same checks run on the dictionary and on a copy made after the removals.
  for (const Dict* each : {static_cast<const Dict*>(&dict), &copy}) {
    EXPECT_EQ(entriesOf(*each), expected);
    for (const auto& [key, value] : expected) EXPECT_EQ(each->Value(key), value) << key;
    EXPECT_FALSE(each->HasKey("k0"));
    EXPECT_EQ(each->Lookup("k999", "none"), "none");
  }
  // Emptied, and filled again up to a few keys.
  dict.Clear();
  // After Clear, no key that was stored before may still be found.
  EXPECT_FALSE(dict.HasKey("k1"));
  dict.Value("k1", "1");
  EXPECT_EQ(entriesOf(dict), (Entries{{"k1", "1"}}));
}

}  // namespace
