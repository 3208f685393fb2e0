/*
 * Checks how a resources dictionary writes itself as PDF object text, joins a write list and
 * forgets its references. Each case builds the dictionary as object 3 in a write list, hangs
 * XObjects and fonts on it, and compares GetPDFCode_ with the exact text. XObjects are named by
 * their list position and fonts by their PostScript names, with clashing names given suffixes, and
 * a nil entry throws. A second index, keyed by the address of what an XObject shows, finds its
 * positions, is checked against the list as it stands, and is emptied by ClearReferences_.
 */
#include "pdf/document/PDFResourcesDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DocumentTestDoubles.h"
#include "framework/core/NilObjectException.h"
#include "pdf/document/PDFXObject.h"

namespace {

using document_test::TestFont;

// A font for the Fonts map: the PostScript name that becomes its resource name, and the object
// number its reference carries.
struct FontEntry {
  std::string postScriptName;
  int32_t number;
};

// A resources dictionary numbered 3 whose XObjects take the given numbers, in this order.
struct Resources {
  std::shared_ptr<PDFResourcesDictionary> resources = std::make_shared<PDFResourcesDictionary>();
  PDFObjectList objects;

  explicit Resources(const std::vector<int32_t>& xobjectNumbers, const std::vector<FontEntry>& fonts = {}) {
    // FillTo grows the list to the given length, so the next object appended takes that number;
    // here the dictionary becomes object 3.
    document_test::FillTo(objects, 3);
    resources->AddObjects_(objects, nullptr);
    for (const int32_t number : xobjectNumbers) {
      auto xobject = std::make_shared<PDFXObject>();
      // Numbers must rise through the list: for {4, 7} the list is grown to 4 for the first
      // XObject, then to 7 for the second.
      document_test::FillTo(objects, static_cast<size_t>(number));
      xobject->AddObjects_(objects, nullptr);
      resources->XObjects.push_back(xobject);
    }
    // The map keys ("F" plus the name) never appear in the text; the expected output names each
    // font by its PostScript name.
    for (const auto& font : fonts)
      resources->Fonts.Value("F" + font.postScriptName, std::make_shared<TestFont>(font.postScriptName, font.number));
  }
  ~Resources() { document_test::ReleaseAll(objects); }
};

TEST(PDFResourcesDictionaryTest, NamesXObjectsByTheirPlaceInTheListAndFontsByTheirPostScriptNames) {
  struct Case {
    std::vector<int32_t> xobjects;
    std::vector<FontEntry> fonts;
    std::string text;
  };
  // The ProcSet array is written in every case, while the XObject and Font dictionaries appear
  // only when they have entries. Characters that a PDF name cannot hold are written as # and two
  // hex digits: a space becomes #20 and the parentheses become #28 and #29.
  const std::vector<Case> cases = {
      {{}, {}, "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] >> endobj\n"},
      {{4}, {}, "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] /XObject << /XObj0 4 0 R >> >> endobj\n"},
      {{4, 7},
       {},
       "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] /XObject << /XObj0 4 0 R /XObj1 7 0 R >> >> "
       "endobj\n"},
      {{4},
       {{"Helvetica-Bold", 9}},
       "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] /XObject << /XObj0 4 0 R >> "
       "/Font << /Helvetica-Bold 9 0 R >> >> endobj\n"},
      {{},
       {{"Times New Roman", 12}, {"Arial(Bold)", 10}},
       "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] "
       "/Font << /Times#20New#20Roman 12 0 R /Arial#28Bold#29 10 0 R >> >> endobj\n"},
  };
  for (const auto& c : cases) {
    Resources page(c.xobjects, c.fonts);
    // GetPDFCode_ records the byte offset it is given, so the offset and the text are checked
    // together.
    EXPECT_EQ(page.resources->GetPDFCode_(120), c.text);
    EXPECT_EQ(page.resources->GetByteOffset_(), 120);
  }
}

TEST(PDFResourcesDictionaryTest, ANilXObjectOrFontRaisesTheNilObjectException) {
  {
    Resources page({4});
    page.resources->XObjects.push_back(nullptr);
    EXPECT_THROW(page.resources->GetPDFCode_(0), fw::NilObjectException);
  }
  {
    Resources page({});
    page.resources->Fonts.Value("F1", nullptr);
    EXPECT_THROW(page.resources->GetPDFCode_(0), fw::NilObjectException);
  }
}

TEST(PDFResourcesDictionaryTest, AppendsNeitherItsXObjectsNorItsFonts) {
  const auto resources = std::make_shared<PDFResourcesDictionary>();
  resources->XObjects.push_back(std::make_shared<PDFXObject>());
  resources->Fonts.Value("F1", std::make_shared<TestFont>("Symbol", 0));
  PDFObjectList objects;
  document_test::FillTo(objects, 3);
  resources->AddObjects_(objects, nullptr);
  // Only the dictionary is appended: the list grows from 3 to 4, and the XObject stays unnumbered
  // at index 0.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(resources->GetObjectIndex_(), 3);
  EXPECT_EQ(resources->XObjects.front()->GetObjectIndex_(), 0);
}

TEST(PDFResourcesDictionaryTest, ClearingEmptiesXObjectsAndFonts) {
  Resources page({4}, {{"Symbol", 5}});
  page.resources->ClearReferences_();
  EXPECT_TRUE(page.resources->XObjects.empty());
  EXPECT_EQ(page.resources->Fonts.Count(), 0);
  // Clearing leaves the dictionary's own object number as it was.
  EXPECT_EQ(page.resources->GetObjectIndex_(), 3);
}

// Two fonts of one PostScript name (two objects of one face) would give one key twice.
// What an XObject shows finds it again without a walk over every XObject of the page; a
// position the list no longer holds it at is passed over, and clearing forgets them all.
TEST(PDFResourcesDictionaryTest, XObjectsAreFoundByWhatTheyShowWhileTheyStandWhereTheyWereAppended) {
  // These are two distinct variables with equal values. Only their addresses serve as keys, so
  // they stay apart.
  const int first = 0, second = 0;
  PDFResourcesDictionary resources;
  const auto a = std::make_shared<PDFXObject>();
  const auto b = std::make_shared<PDFXObject>();
  const auto c = std::make_shared<PDFXObject>();
  const auto foreign = std::make_shared<PDFXObject>();
  resources.AppendXObject(a, &first);
  // This XObject is pushed directly rather than through AppendXObject, so no key records it; it
  // only shifts the positions of the others.
  resources.XObjects.push_back(foreign);
  resources.AppendXObject(b, &second);
  resources.AppendXObject(c, &first);

  EXPECT_EQ(resources.XObjects, (PDFXObjectList{a, foreign, b, c}));
  EXPECT_EQ(resources.XObjectsShowing(&first), (std::vector<size_t>{0, 3}));
  EXPECT_EQ(resources.XObjectsShowing(&second), (std::vector<size_t>{2}));
  EXPECT_TRUE(resources.XObjectsShowing(&resources).empty());

  // After the erase the list is {a, b, c}. a is still at 0, but position 2 now holds c instead of
  // the b recorded there, and position 3 is gone, so both of those entries are passed over.
  resources.XObjects.erase(resources.XObjects.begin() + 1);
  EXPECT_EQ(resources.XObjectsShowing(&first), (std::vector<size_t>{0}));
  EXPECT_TRUE(resources.XObjectsShowing(&second).empty());

  resources.ClearReferences_();
  // After clearing, b appended again takes position 0, and only its new key is known.
  resources.AppendXObject(b, &second);
  EXPECT_TRUE(resources.XObjectsShowing(&first).empty());
  EXPECT_EQ(resources.XObjectsShowing(&second), (std::vector<size_t>{0}));
}

TEST(PDFResourcesDictionaryTest, FontsSharingAPostScriptNameAreNamedApartAndAFontListedTwiceOnce) {
  Resources page({});
  const auto first = std::make_shared<TestFont>("Sans", 5);
  page.resources->Fonts.Value("a", first);
  page.resources->Fonts.Value("b", std::make_shared<TestFont>("Sans", 6));
  page.resources->Fonts.Value("c", std::make_shared<TestFont>("Sans_2", 7));
  page.resources->Fonts.Value("d", first);
  // Fonts come out as a, b, c. b clashes with Sans and takes Sans_2, which pushes c's own name
  // Sans_2 on to Sans_2_2; d is the same font as a and is written once.
  EXPECT_EQ(page.resources->GetPDFCode_(0),
            "3 0 obj << /ProcSet [ /PDF /Text /ImageB /ImageC /ImageI ] "
            "/Font << /Sans 5 0 R /Sans_2 6 0 R /Sans_2_2 7 0 R >> >> endobj\n");
  EXPECT_EQ(page.resources->FontResourceName(first), "Sans");
  EXPECT_EQ(page.resources->FontResourceName(page.resources->Fonts.Value("c")), "Sans_2_2");
  // A font that is not in the map answers an empty name, even when it shares a PostScript name
  // with one that is.
  EXPECT_EQ(page.resources->FontResourceName(std::make_shared<TestFont>("Sans", 8)), "");
}

}  // namespace
