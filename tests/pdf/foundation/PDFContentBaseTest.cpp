/*
 * Tests PDFContentBase, whose operations each raise one overridable Event_ hook and fall back to a
 * default when the hook is not handled: a null point, a zero size, empty PDF code, and no effect
 * for AddObjects, ClearReferences and the two adjust calls. It also stores rotation, color space,
 * a scale vector and two pivot vectors, the vectors held by shared pointer. Three doubles drive
 * the tests: BareContent handles nothing, RecordingContent answers every hook with a fixed value
 * and records what reached it, and PositionedContent moves its left and top by the given distance.
 * Parameterized suites run the point, size, adjust and vector-attribute cases through these
 * doubles.
 */
#include "pdf/foundation/PDFContentBase.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/foundation/PDFGraphicsState.h"
#include "pdf/foundation/PDFVector.h"

namespace {

// Failure messages name a table row by its name rather than by its bytes.
template <class Case>
  requires requires(const Case& row) { row.name; }
// The requires clause limits this to row types with a name member, as every case struct here has.
// gtest finds it by argument-dependent lookup because the rows and this template share a
// namespace.
void PrintTo(const Case& row, std::ostream* os) {
  *os << row.name;
}

using VectorPtr = std::shared_ptr<PDFVector>;

// A content object that handles none of the events.
class BareContent : public PDFContentBase {};

// A content object that answers every event with a value of its own and remembers what
// reached it, so that each operation can be traced to the one event it raises.
class RecordingContent : public PDFContentBase {
public:
  // Each corner is a separate vector, and EXPECT_EQ on shared_ptr compares addresses, so a match
  // shows which hook answered.
  VectorPtr topRight = PDFVector::Make(1, 0);
  VectorPtr topLeft = PDFVector::Make(0, 0);
  VectorPtr bottomLeft = PDFVector::Make(0, 1);
  VectorPtr bottomRight = PDFVector::Make(1, 1);
  VectorPtr center = PDFVector::Make(0.5, 0.5);

  // Event names are stored in the order the hooks are raised, which also catches a hook raised
  // twice.
  std::vector<std::string> events;
  // Stored as addresses so a test can check that the caller's own list was passed on, not a copy.
  const PDFObjectList* objectsSeen = nullptr;
  bool embedFontsSeen = false;
  const PDFXObjectList* xobjectsSeen = nullptr;
  double pageHeightSeen = 0.0;
  std::shared_ptr<PDFGraphicsState> stateSeen;
  double distanceSeen = 0.0;

protected:
  // The resources argument is unnamed and unused; AddObjects tests pass null for it.
  void Event_AddObjects(PDFObjectList& objects, const std::shared_ptr<PDFResourcesDictionary>&,
                        bool embedFonts) override {
    events.push_back("AddObjects");
    objectsSeen = &objects;
    embedFontsSeen = embedFonts;
  }
  void Event_AdjustLeftEvent(double distance) override {
    events.push_back("AdjustLeftEvent");
    distanceSeen = distance;
  }
  void Event_AdjustTopEvent(double distance) override {
    events.push_back("AdjustTopEvent");
    distanceSeen = distance;
  }
  VectorPtr Event_GetPointTopRight() override { return topRight; }
  VectorPtr Event_GetPointTopLeft() override { return topLeft; }
  VectorPtr Event_GetPointBottomLeft() override { return bottomLeft; }
  VectorPtr Event_GetPointBottomRight() override { return bottomRight; }
  VectorPtr Event_GetPointCenter() override { return center; }
  std::string Event_GetPDFCode(const PDFXObjectList& xobjects, double pageHeight,
                               const std::shared_ptr<PDFGraphicsState>& state) override {
    events.push_back("GetPDFCode");
    xobjectsSeen = &xobjects;
    pageHeightSeen = pageHeight;
    stateSeen = state;
    // A fixed answer, so the caller's result can be told apart from the empty text of the
    // unhandled case.
    return "q Q\n";
  }
  void Event_ClearReferences() override { events.push_back("ClearReferences"); }
  // The four sizes all differ, so each size operation can be matched to its own hook.
  double Event_GetObjectHeight() override { return 40.0; }
  double Event_GetObjectWidth() override { return 30.0; }
  double Event_GetObjectLeft() override { return 10.0; }
  double Event_GetObjectTop() override { return 20.0; }
};

// A content object with a position, moved by the adjusting events as an image is.
class PositionedContent : public PDFContentBase {
public:
  // Both start at 10, so moving by ±5 gives 15 or 5 while the coordinate that was not moved stays
  // at 10.
  double left = 10.0;
  double top = 10.0;

protected:
  void Event_AdjustLeftEvent(double distance) override { left += distance; }
  void Event_AdjustTopEvent(double distance) override { top += distance; }
  double Event_GetObjectLeft() override { return left; }
  double Event_GetObjectTop() override { return top; }
};

// ---- the point operations -----------------------------------------------------------------

struct PointCase {
  const char* name;
  // The operation is called through the base class; handlerAnswer reads the vector
  // RecordingContent's hook returns.
  std::function<VectorPtr(PDFContentBase&)> operation;
  std::function<VectorPtr(const RecordingContent&)> handlerAnswer;
};

class PDFContentBasePoint : public testing::TestWithParam<PointCase> {};

TEST_P(PDFContentBasePoint, AnswersNoneWhenTheEventIsNotHandled) {
  BareContent content;
  EXPECT_EQ(GetParam().operation(content), nullptr);
}

TEST_P(PDFContentBasePoint, AnswersTheVectorItsOwnEventAnswers) {
  RecordingContent content;
  // The comparison is by address, so the operation must return the hook's own vector.
  EXPECT_EQ(GetParam().operation(content), GetParam().handlerAnswer(content));
}

INSTANTIATE_TEST_SUITE_P(
    Corners, PDFContentBasePoint,
    testing::Values(
        PointCase{"TopRight", [](PDFContentBase& c) { return c.GetTopRightPoint(); },
                  [](const RecordingContent& c) { return c.topRight; }},
        PointCase{"TopLeft", [](PDFContentBase& c) { return c.GetTopLeftPoint(); },
                  [](const RecordingContent& c) { return c.topLeft; }},
        PointCase{"BottomLeft", [](PDFContentBase& c) { return c.GetBottomLeftPoint(); },
                  [](const RecordingContent& c) { return c.bottomLeft; }},
        PointCase{"BottomRight", [](PDFContentBase& c) { return c.GetBottomRightPoint(); },
                  [](const RecordingContent& c) { return c.bottomRight; }},
        PointCase{"Center", [](PDFContentBase& c) { return c.GetCenterPoint(); },
                  [](const RecordingContent& c) { return c.center; }}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// ---- the size operations ------------------------------------------------------------------

struct SizeCase {
  const char* name;
  std::function<double(PDFContentBase&)> operation;
  double handlerAnswer;  // what RecordingContent's event answers
};

class PDFContentBaseSize : public testing::TestWithParam<SizeCase> {};

TEST_P(PDFContentBaseSize, AnswersZeroWhenTheEventIsNotHandled) {
  BareContent content;
  EXPECT_EQ(GetParam().operation(content), 0.0);
}

TEST_P(PDFContentBaseSize, AnswersWhatItsOwnEventAnswers) {
  RecordingContent content;
  EXPECT_EQ(GetParam().operation(content), GetParam().handlerAnswer);
}

INSTANTIATE_TEST_SUITE_P(
    Box, PDFContentBaseSize,
    testing::Values(SizeCase{"Height", [](PDFContentBase& c) { return c.GetHeight(); }, 40.0},
                    SizeCase{"Width", [](PDFContentBase& c) { return c.GetWidth(); }, 30.0},
                    SizeCase{"Left", [](PDFContentBase& c) { return c.GetLeft(); }, 10.0},
                    SizeCase{"Top", [](PDFContentBase& c) { return c.GetTop(); }, 20.0}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// ---- writing --------------------------------------------------------------------------------

TEST(PDFContentBase, WithoutAHandlerItDrawsNothing) {
  BareContent content;
  // An empty xobject list, a page height of 800 and a new state give empty text when GetPDFCode is
  // not handled.
  EXPECT_EQ(content.GetPDFCode_({}, 800.0, std::make_shared<PDFGraphicsState>()), "");
}

TEST(PDFContentBase, GetPDFCodePassesItsArgumentsOnAndAnswersTheHandlersText) {
  RecordingContent content;
  PDFXObjectList xobjects;
  auto state = std::make_shared<PDFGraphicsState>();
  // 842.5 is passed on exactly as given.
  EXPECT_EQ(content.GetPDFCode_(xobjects, 842.5, state), "q Q\n");
  EXPECT_EQ(content.events, std::vector<std::string>{"GetPDFCode"});
  // An equal address shows the list was passed by reference.
  EXPECT_EQ(content.xobjectsSeen, &xobjects);
  EXPECT_EQ(content.pageHeightSeen, 842.5);
  EXPECT_EQ(content.stateSeen, state);
}

TEST(PDFContentBase, AddObjectsPassesTheWriteListAndTheFlagOn) {
  for (bool embedFonts : {true, false}) {
    SCOPED_TRACE(embedFonts);
    RecordingContent content;
    PDFObjectList objects;
    // The resources dictionary is null; only the list and the flag are checked.
    content.AddObjects_(objects, nullptr, embedFonts);
    EXPECT_EQ(content.events, std::vector<std::string>{"AddObjects"});
    EXPECT_EQ(content.objectsSeen, &objects);
    EXPECT_EQ(content.embedFontsSeen, embedFonts);
  }
}

TEST(PDFContentBase, ClearReferencesRaisesItsEventOnce) {
  RecordingContent content;
  content.ClearReferences_();
  EXPECT_EQ(content.events, std::vector<std::string>{"ClearReferences"});
}

// Without handlers these operations must leave the object and the write list as they were.
TEST(PDFContentBase, UnhandledOperationsChangeNothing) {
  BareContent content;
  // Kept so the end of the test can check that no operation replaced the scale vector.
  auto scale = content.Scale();
  PDFObjectList objects;
  content.AddObjects_(objects, nullptr, true);
  content.ClearReferences_();
  content.AdjustTop(7.0);
  content.AdjustLeft(-3.0);
  EXPECT_TRUE(objects.empty());
  // Without a GetObjectTop or GetObjectLeft hook, the unhandled adjust calls cannot show up here,
  // and the size stays 0.
  EXPECT_EQ(content.GetTop(), 0.0);
  EXPECT_EQ(content.GetLeft(), 0.0);
  EXPECT_EQ(content.Rotation(), 0.0);
  EXPECT_EQ(content.ColorSpace(), 0);
  // Compared by address: the same scale vector is still stored.
  EXPECT_EQ(content.Scale(), scale);
  EXPECT_EQ(scale->X, 1.0);
  EXPECT_EQ(scale->Y, 1.0);
  EXPECT_EQ(content.PointOfRotation(), nullptr);
  EXPECT_EQ(content.PointOfScale(), nullptr);
}

// ---- moving -------------------------------------------------------------------------------

struct AdjustCase {
  const char* name;
  std::function<void(PDFContentBase&, double)> adjust;
  double distance;
  double expectedLeft;
  double expectedTop;
};

class PDFContentBaseAdjust : public testing::TestWithParam<AdjustCase> {};

TEST_P(PDFContentBaseAdjust, HandsTheDistanceToItsOwnEventOnly) {
  const auto& c = GetParam();
  PositionedContent content;
  // Example: LeftByFive moves left from 10 to 15 and leaves top at 10. LeftByFraction gives 10.25,
  // which is exact in binary floating point.
  c.adjust(content, c.distance);
  EXPECT_EQ(content.GetLeft(), c.expectedLeft);
  EXPECT_EQ(content.GetTop(), c.expectedTop);
}

INSTANTIATE_TEST_SUITE_P(
    Distances, PDFContentBaseAdjust,
    testing::Values(
        AdjustCase{"LeftByFive", [](PDFContentBase& c, double d) { c.AdjustLeft(d); }, 5.0, 15.0, 10.0},
        AdjustCase{"LeftByMinusFive", [](PDFContentBase& c, double d) { c.AdjustLeft(d); }, -5.0, 5.0, 10.0},
        AdjustCase{"TopByMinusFive", [](PDFContentBase& c, double d) { c.AdjustTop(d); }, -5.0, 10.0, 5.0},
        AdjustCase{"TopByFive", [](PDFContentBase& c, double d) { c.AdjustTop(d); }, 5.0, 10.0, 15.0},
        AdjustCase{"LeftByFraction", [](PDFContentBase& c, double d) { c.AdjustLeft(d); }, 0.25, 10.25, 10.0}),
    [](const testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

TEST(PDFContentBase, AdjustRaisesTheMatchingEventWithTheDistanceUnchanged) {
  RecordingContent content;
  content.AdjustLeft(2.5);
  EXPECT_EQ(content.distanceSeen, 2.5);
  content.AdjustTop(-1e-3);
  // The distance arrives unchanged and is compared exactly.
  EXPECT_EQ(content.distanceSeen, -1e-3);
  // Each adjust raises only its own hook, once, in call order.
  EXPECT_EQ(content.events, (std::vector<std::string>{"AdjustLeftEvent", "AdjustTopEvent"}));
}

// ---- the stored attributes ------------------------------------------------------------------

TEST(PDFContentBase, StartsUnrotatedInRGBAtScaleOneWithoutPivots) {
  BareContent content;
  EXPECT_EQ(content.Rotation(), 0.0);
  EXPECT_EQ(content.ColorSpace(), 0);
  ASSERT_NE(content.Scale(), nullptr);
  EXPECT_EQ(content.Scale()->X, 1.0);
  EXPECT_EQ(content.Scale()->Y, 1.0);
  EXPECT_EQ(content.PointOfRotation(), nullptr);
  EXPECT_EQ(content.PointOfScale(), nullptr);
}

TEST(PDFContentBase, TwoObjectsNeverShareTheirScale) {
  BareContent first;
  BareContent second;
  // Each object gets its own scale vector, so changing one leaves the other at 1.
  EXPECT_NE(first.Scale(), second.Scale());
  first.Scale()->X = 3.0;
  EXPECT_EQ(second.Scale()->X, 1.0);
}

TEST(PDFContentBase, RotationIsStoredUnchanged) {
  for (double angle : {std::numbers::pi / 2, -std::numbers::pi, 100.0, -0.0, 1e-300}) {
    SCOPED_TRACE(angle);
    BareContent content;
    content.Rotation(angle);
    // The bit patterns are compared because == treats -0.0 and 0.0 as equal; the sign of zero and
    // the tiny 1e-300 must both survive.
    EXPECT_EQ(std::bit_cast<uint64_t>(content.Rotation()), std::bit_cast<uint64_t>(angle));
  }
}

TEST(PDFContentBase, ColorSpaceIsStoredUncheckedAsGiven) {
  // No range check: -1 and the largest int32 are kept as given.
  for (int32_t colorSpace : {1, 0, 2, -1, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(colorSpace);
    BareContent content;
    content.ColorSpace(colorSpace);
    EXPECT_EQ(content.ColorSpace(), colorSpace);
  }
}

struct VectorAttributeCase {
  const char* name;
  std::function<VectorPtr(PDFContentBase&)> get;
  std::function<void(PDFContentBase&, const VectorPtr&)> set;
};

class PDFContentBaseVectorAttribute : public testing::TestWithParam<VectorAttributeCase> {};

TEST_P(PDFContentBaseVectorAttribute, StoresTheGivenVectorItselfNotACopy) {
  BareContent content;
  auto vector = PDFVector::Make(3.0, 4.0);
  GetParam().set(content, vector);
  EXPECT_EQ(GetParam().get(content), vector);
  // A change made through the caller's pointer shows up in the object, so the object holds that
  // same vector.
  vector->X = 5.0;
  EXPECT_EQ(GetParam().get(content)->X, 5.0);
}

TEST_P(PDFContentBaseVectorAttribute, AnswersTheStoredVectorSoChangesThroughItStick) {
  BareContent content;
  GetParam().set(content, PDFVector::Make(1.0, 1.0));
  // The getter returns the stored pointer, so writing through it changes the attribute.
  GetParam().get(content)->X = 2.0;
  EXPECT_EQ(GetParam().get(content)->X, 2.0);
  EXPECT_EQ(GetParam().get(content)->Y, 1.0);
}

TEST_P(PDFContentBaseVectorAttribute, AcceptsNone) {
  BareContent content;
  GetParam().set(content, PDFVector::Make(1.0, 1.0));
  // Setting null replaces a vector that was set before.
  GetParam().set(content, nullptr);
  EXPECT_EQ(GetParam().get(content), nullptr);
}

TEST_P(PDFContentBaseVectorAttribute, LeavesTheOtherAttributesAlone) {
  BareContent content;
  auto scale = content.Scale();
  GetParam().set(content, PDFVector::Make(7.0, 8.0));
  // Exactly one attribute holds X == 7, so a setter changes only its own attribute. The default
  // scale has X of 1 and the pivots start null.
  std::vector<VectorPtr> all{content.PointOfRotation(), content.Scale(), content.PointOfScale()};
  int changed = 0;
  for (const auto& value : all)
    if (value && value->X == 7.0) ++changed;
  EXPECT_EQ(changed, 1);
  // The scale vector taken before the call still has X of 1, so setting Scale replaces the pointer
  // instead of writing into the old vector.
  EXPECT_EQ(scale->X, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, PDFContentBaseVectorAttribute,
    testing::Values(
        VectorAttributeCase{"PointOfRotation", [](PDFContentBase& c) { return c.PointOfRotation(); },
                            [](PDFContentBase& c, const VectorPtr& v) { c.PointOfRotation(v); }},
        VectorAttributeCase{"Scale", [](PDFContentBase& c) { return c.Scale(); },
                            [](PDFContentBase& c, const VectorPtr& v) { c.Scale(v); }},
        VectorAttributeCase{"PointOfScale", [](PDFContentBase& c) { return c.PointOfScale(); },
                            [](PDFContentBase& c, const VectorPtr& v) { c.PointOfScale(v); }}),
    [](const testing::TestParamInfo<VectorAttributeCase>& info) { return std::string(info.param.name); });

TEST(PDFContentBase, IsUsableThroughTheContentObjectInterface) {
  // PDFContentBase converts to PDFPageContentObject, and the stored attributes and
  // RecordingContent's hooks work through that interface.
  std::unique_ptr<PDFPageContentObject> object = std::make_unique<RecordingContent>();
  object->Rotation(1.5);
  object->ColorSpace(1);
  EXPECT_EQ(object->Rotation(), 1.5);
  EXPECT_EQ(object->ColorSpace(), 1);
  EXPECT_EQ(object->GetWidth(), 30.0);
  // A null state is passed on without complaint, and the hook's text comes back.
  EXPECT_EQ(object->GetPDFCode_({}, 100.0, nullptr), "q Q\n");
}

}  // namespace
