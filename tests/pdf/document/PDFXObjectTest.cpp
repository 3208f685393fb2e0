/*
 * Checks when a PDFXObject joins a write list. AddObjects_ appends it once and numbers it by its
 * position; after that, further adds to any list do nothing. A subclass whose
 * Event_SubOverrideAddPDFObjects returns true enters the list its own way and stays unnumbered, so
 * the hook runs on every add. Without a subclass the XObject writes no text, still records its
 * byte offset, and matches nothing, not even itself.
 */
#include "pdf/document/PDFXObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DocumentTestDoubles.h"

namespace {

// An XObject that enters the write list in a way of its own: it appends a stand-in
// instead of itself.
class SelfEnteringXObject : public PDFXObject {
public:
  int32_t Calls = 0;

protected:
  // Returning true tells AddObjects_ that the hook did the entering, so the XObject itself is
  // never numbered.
  bool Event_SubOverrideAddPDFObjects(PDFObjectList& objects) override {
    ++Calls;
    objects.push_back(std::make_shared<document_test::StubObject>(-1, 0));
    return true;
  }
};

TEST(PDFXObjectTest, EntersTheWriteListOnceHoweverOftenItIsAdded) {
  const auto xobject = std::make_shared<PDFXObject>();
  PDFObjectList objects;
  document_test::FillTo(objects, 4);
  xobject->AddObjects_(objects, nullptr);
  EXPECT_EQ(xobject->GetObjectIndex_(), 4);
  xobject->AddObjects_(objects, nullptr);
  PDFObjectList otherList;
  // Once numbered, the XObject ignores further adds, whether to the same list or another.
  xobject->AddObjects_(otherList, nullptr);
  EXPECT_EQ(objects.size(), 5u);
  EXPECT_TRUE(otherList.empty());
  EXPECT_EQ(xobject->GetObjectIndex_(), 4);
}

TEST(PDFXObjectTest, LetsASubclassEnterItselfWhileUnnumbered) {
  const auto xobject = std::make_shared<SelfEnteringXObject>();
  PDFObjectList objects;
  xobject->AddObjects_(objects, nullptr);
  xobject->AddObjects_(objects, nullptr);
  EXPECT_EQ(xobject->Calls, 2);
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_EQ(xobject->GetObjectIndex_(), 0);
}

TEST(PDFXObjectTest, WithoutSubclassHasNoTextAndMatchesNothing) {
  const auto xobject = std::make_shared<PDFXObject>();
  EXPECT_EQ(xobject->GetPDFCode_(77), "");
  EXPECT_EQ(xobject->GetByteOffset_(), 77);
  EXPECT_FALSE(xobject->Matches(xobject));
  EXPECT_FALSE(xobject->Matches(std::make_shared<PDFXObject>()));
}

}  // namespace
