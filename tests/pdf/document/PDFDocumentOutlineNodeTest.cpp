/*
 * Tests the outline tree. A root's AddObjects_ appends an outline dictionary, then the root as the
 * only top-level item, then each descendant depth-first in child order, each taking its list
 * position as number. GetPDFCode_ writes each item with its escaped UTF-16 title, parent, sibling
 * and child links, minus its count of direct children, and a destination measured from the page
 * top when it has a target page. Append and Insert refuse a node that would hold itself, and
 * numbering refuses any node reached twice.
 */
#include "pdf/document/PDFDocumentOutlineNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DocumentTestDoubles.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/document/PDFDocumentPagesObject.h"
#include "pdf/document/PDFPage.h"
#include "pdf/foundation/PDFVector.h"

namespace {

using Node = PDFDocumentOutlineNode;

std::shared_ptr<Node> node(const std::string& title, const std::shared_ptr<PDFPage>& page = nullptr) {
  return std::make_shared<Node>(title, page);
}

// The text-string form of an ASCII title without characters to escape: byte-order mark,
// then a zero byte before every character.
std::string utf16(const std::string& ascii) {
  std::string text = "\xFE\xFF";
  for (const char c : ascii) {
    text.push_back('\0');
    text.push_back(c);
  }
  return text;
}

// The write list with the catalog 1 and the page tree 2 in place, so that the outline
// root gets number 3.
struct WriteList {
  PDFObjectList objects;
  std::shared_ptr<PDFDocumentPagesObject> tree = std::make_shared<PDFDocumentPagesObject>();

  WriteList() {
    // FillTo takes positions 0 and 1, so the page tree lands at 2 and the next object at 3.
    document_test::FillTo(objects, 2);
    tree->AddObjects_(objects, nullptr);
  }
  // Each listed object goes to ReleaseAll when the list is destroyed;
  // ClearingLeavesEveryWrittenNodeWithoutChildren observes the effect on written nodes.
  ~WriteList() { document_test::ReleaseAll(objects); }

  // Numbers the page: its resources and content stream stand right before it.
  void AddPage(const std::shared_ptr<PDFPage>& page, int32_t number) {
    auto context = std::make_shared<PDFDocumentInfoForPDFPage>();
    context->PagesObject = tree;
    // The page's AddObjects_ appends its resources, its content stream and then itself. Filling to
    // number - 2 entries therefore puts the page at number: for 12 the list is filled to 10,
    // resources take 10, content 11 and the page 12.
    document_test::FillTo(objects, static_cast<size_t>(number) - 2);
    page->AddObjects_(objects, context);
  }

  std::string TextOf(size_t position) { return objects[position]->GetPDFCode_(0); }
};

TEST(PDFDocumentOutlineNodeTest, WritesTheRootTheTopLevelItemAndTheTreeDepthFirst) {
  WriteList file;
  const auto page = std::make_shared<PDFPage>(595.0, 842.0, 0, 0, 0, 0);
  const auto root = node("Doc", page);
  const auto a = node("A", page);
  a->PositionOnPage = PDFVector::Make(72.0, 100.0);
  const auto a1 = node("A1");
  const auto a2 = node("A2");
  const auto b = node("B");
  root->Append(a);
  root->Append(b);
  a->Append(a1);
  a->Append(a2);

  // The outline is numbered before the page, yet its destination names page 12, because references
  // are read when the text is made, after every object has its number.
  root->AddObjects_(file.objects, nullptr);
  file.AddPage(page, 12);

  // Depth-first order gives Outlines 3, Doc 4, A 5, A1 6, A2 7 and B 8. A's y is the page height
  // less its position: 842 - 100 = 742. Doc has no position and points at 0 842. Count is minus
  // the direct children, so Doc has -2 for A and B, not -4.
  const std::vector<std::string> texts = {
      "3 0 obj\n<< /Type /Outlines /First 4 0 R /Last 4 0 R >>\nendobj\n",
      "4 0 obj\n<< /Title (" + utf16("Doc") +
          ") /Parent 3 0 R /First 5 0 R /Last 8 0 R /Count -2 /Dest [ 12 0 R /XYZ 0 842 0 ]>>\nendobj\n",
      "5 0 obj\n<< /Title (" + utf16("A") +
          ") /Parent 4 0 R /Next 8 0 R /First 6 0 R /Last 7 0 R /Count -2 /Dest [ 12 0 R /XYZ 72 742 0 ]>>\nendobj\n",
      "6 0 obj\n<< /Title (" + utf16("A1") + ") /Parent 5 0 R /Next 7 0 R >>\nendobj\n",
      "7 0 obj\n<< /Title (" + utf16("A2") + ") /Parent 5 0 R /Prev 6 0 R >>\nendobj\n",
      "8 0 obj\n<< /Title (" + utf16("B") + ") /Parent 4 0 R /Prev 5 0 R >>\nendobj\n",
  };
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(file.TextOf(3 + i), texts[i]) << "object " << 3 + i;
  EXPECT_EQ(file.objects[5], a);
  EXPECT_EQ(file.objects[8], b);
  // Count reports direct children only, and is read here before the write list is released.
  EXPECT_EQ(root->Count(), 2);
}

TEST(PDFDocumentOutlineNodeTest, ARootWithoutChildrenWritesATopLevelItemWithoutLinks) {
  WriteList file;
  const auto page = std::make_shared<PDFPage>(595.0, 842.0, 0, 0, 0, 0);
  // With two roots in one list, the first takes 3 and 4 and the second 5 and 6; the page, filled
  // to 7, lands at 9.
  node("Doc", page)->AddObjects_(file.objects, nullptr);
  node("Doc")->AddObjects_(file.objects, nullptr);
  file.AddPage(page, 9);
  EXPECT_EQ(file.TextOf(4),
            "4 0 obj\n<< /Title (" + utf16("Doc") + ") /Parent 3 0 R /Dest [ 9 0 R /XYZ 0 842 0 ]>>\nendobj\n");
  // Without a target page, no destination is written.
  EXPECT_EQ(file.TextOf(6), "6 0 obj\n<< /Title (" + utf16("Doc") + ") /Parent 5 0 R >>\nendobj\n");
}

TEST(PDFDocumentOutlineNodeTest, ANodeWithOneChildNamesItAsFirstAndLast) {
  WriteList file;
  const auto root = node("Doc");
  const auto only = node("Only");
  root->Append(only);
  // The empty title still writes the byte-order mark, as object 6 shows.
  only->Append(node(""));
  root->AddObjects_(file.objects, nullptr);
  EXPECT_EQ(file.TextOf(5),
            "5 0 obj\n<< /Title (" + utf16("Only") + ") /Parent 4 0 R /First 6 0 R /Last 6 0 R /Count -1 >>\nendobj\n");
  EXPECT_EQ(file.TextOf(6), "6 0 obj\n<< /Title (\xFE\xFF) /Parent 5 0 R >>\nendobj\n");
}

TEST(PDFDocumentOutlineNodeTest, DestinationsCountFromTheTopOfThePhysicalPage) {
  struct Case {
    std::shared_ptr<PDFVector> position;
    std::string destination;
  };
  // y runs down from the page top: 842 - 0.5 = 841.5 and 842 - 842 = 0. A missing position is
  // written as the top-left corner, 0 842.
  const std::vector<Case> cases = {
      {PDFVector::Make(10.25, 0.5), "/Dest [ 9 0 R /XYZ 10.25 841.5 0 ]"},
      {nullptr, "/Dest [ 9 0 R /XYZ 0 842 0 ]"},
      {PDFVector::Make(0.0, 842.0), "/Dest [ 9 0 R /XYZ 0 0 0 ]"},
  };
  for (const auto& c : cases) {
    WriteList file;
    // The margins move the visible area, not the destination.
    const auto page = std::make_shared<PDFPage>(595.0, 842.0, 10, 10, 20, 20);
    const auto root = node("Doc");
    const auto item = node("Item", page);
    item->PositionOnPage = c.position;
    root->Append(item);
    // The root has a position but no target page, so its item, object 4, writes no destination.
    root->PositionOnPage = PDFVector::Make(500.0, 500.0);
    root->AddObjects_(file.objects, nullptr);
    file.AddPage(page, 9);
    EXPECT_EQ(file.TextOf(3), "3 0 obj\n<< /Type /Outlines /First 4 0 R /Last 4 0 R >>\nendobj\n");
    EXPECT_EQ(file.TextOf(4), "4 0 obj\n<< /Title (" + utf16("Doc") +
                                  ") /Parent 3 0 R /First 5 0 R /Last 5 0 R /Count -1 >>\nendobj\n");
    EXPECT_EQ(file.TextOf(5),
              "5 0 obj\n<< /Title (" + utf16("Item") + ") /Parent 4 0 R " + c.destination + ">>\nendobj\n");
    // Even the case that starts without a position holds one after the write.
    ASSERT_NE(item->PositionOnPage, nullptr);
  }
}

TEST(PDFDocumentOutlineNodeTest, EscapesTitlesAsTextStrings) {
  WriteList file;
  node("(a\\b)")->AddObjects_(file.objects, nullptr);
  // The 15 bytes are 2 for the mark, 2 each for a and b, and 3 each for the escaped parentheses
  // and backslash.
  const std::string escaped("\xFE\xFF\0\\(\0a\0\\\\\0b\0\\)", 15);
  EXPECT_EQ(file.TextOf(4), "4 0 obj\n<< /Title (" + escaped + ") /Parent 3 0 R >>\nendobj\n");
}

// Builds its children without the cycle check of Append, as a subclass keeping its own
// list could: the numbering still refuses what it reaches twice.
class UncheckedNode : public Node {
public:
  using Node::Node;
  // Pushes into the protected child list directly, skipping Append's check.
  void AppendUnchecked(const std::shared_ptr<Node>& child) { mChildren.push_back(child); }
};

TEST(PDFDocumentOutlineNodeTest, RefusesANodeReachedTwice) {
  struct Case {
    const char* shape;
    std::vector<std::pair<int, int>> edges;  // parent, child; node 0 is the root
  };
  // Three shapes form a loop, and two only reach a node twice: the diamond and the repeat in one
  // list. Numbering refuses all five with kOutlineCycle.
  const std::vector<Case> cases = {
      {"node under itself", {{0, 1}, {1, 1}}},
      {"node under two parents", {{0, 1}, {0, 2}, {1, 3}, {2, 3}}},
      {"node twice in one list", {{0, 1}, {0, 1}}},
      {"descendant leading back to the root", {{0, 1}, {1, 2}, {2, 0}}},
      {"descendant leading back to its grandparent", {{0, 1}, {1, 2}, {2, 3}, {3, 1}}},
  };
  for (const auto& c : cases) {
    std::vector<std::shared_ptr<UncheckedNode>> nodes;
    // Four nodes are made for every case, whether its edges use them or not.
    for (int i = 0; i < 4; ++i) nodes.push_back(std::make_shared<UncheckedNode>("N" + std::to_string(i), nullptr));
    for (const auto& [parent, child] : c.edges)
      nodes[static_cast<size_t>(parent)]->AppendUnchecked(nodes[static_cast<size_t>(child)]);
    {
      // The write list is released at the end of this block, before the nodes' own links are
      // cleared below.
      WriteList file;
      try {
        nodes[0]->AddObjects_(file.objects, nullptr);
        ADD_FAILURE() << c.shape << " was numbered";
      } catch (const PDFDocumentException& e) {
        EXPECT_EQ(e.ErrorNumber(), PDFDocumentException::kOutlineCycle) << c.shape;
      }
    }
    // The caller's cycles are the caller's to break.
    for (const auto& n : nodes) n->ClearReferences_();
  }
}

// A node that would hold itself is turned away where it is added, so the nodes never own
// each other and are freed with their last outside reference.
TEST(PDFDocumentOutlineNodeTest, AppendAndInsertRefuseANodeThatWouldHoldItself) {
  struct Case {
    const char* shape;
    std::vector<std::pair<int, int>> edges;  // parent, child, accepted
    std::pair<int, int> refused;             // parent, child
  };
  const std::vector<Case> cases = {
      {"node under itself", {}, {1, 1}},
      {"parent under its child", {{0, 1}}, {1, 0}},
      {"root under a grandchild", {{0, 1}, {1, 2}}, {2, 0}},
      {"node under its grandchild, inside the tree", {{0, 1}, {1, 2}, {2, 3}}, {3, 1}},
  };
  for (const bool insert : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.shape) + (insert ? ", inserted" : ", appended"));
      // Weak pointers let the test see, once the shared pointers are gone, that no node was left
      // owning another.
      std::vector<std::weak_ptr<Node>> watched;
      {
        std::vector<std::shared_ptr<Node>> nodes;
        for (int i = 0; i < 4; ++i) nodes.push_back(node("N" + std::to_string(i)));
        for (const auto& n : nodes) watched.push_back(n);
        for (const auto& [parent, child] : c.edges)
          nodes[static_cast<size_t>(parent)]->Append(nodes[static_cast<size_t>(child)]);
        Node& parent = *nodes[static_cast<size_t>(c.refused.first)];
        const std::shared_ptr<Node>& child = nodes[static_cast<size_t>(c.refused.second)];
        // A refused call must leave the child list as it was.
        const int32_t countBefore = parent.Count();
        try {
          if (insert)
            parent.Insert(0, child);
          else
            parent.Append(child);
          ADD_FAILURE() << "accepted";
        } catch (const PDFDocumentException& e) {
          EXPECT_EQ(e.ErrorNumber(), PDFDocumentException::kOutlineCycle);
        }
        EXPECT_EQ(parent.Count(), countBefore);
      }
      for (const auto& n : watched) EXPECT_TRUE(n.expired());
    }
  }
}

// Sharing a node between two parents forms no cycle; Append leaves it to the numbering.
TEST(PDFDocumentOutlineNodeTest, AppendAcceptsANodeUnderTwoParents) {
  const auto root = node("Doc");
  const auto a = node("A");
  const auto b = node("B");
  const auto shared = node("S");
  root->Append(a);
  root->Append(b);
  a->Append(shared);
  b->Append(shared);
  // Append refuses no repeat either: a now lists the shared node twice, so its count is 2.
  a->Append(shared);
  EXPECT_EQ(a->Count(), 2);
  EXPECT_EQ(b->Count(), 1);
}

TEST(PDFDocumentOutlineNodeTest, ANilChildRaisesTheNilObjectExceptionAfterTheNodesBeforeIt) {
  WriteList file;
  const auto root = node("Doc");
  root->Append(node("A"));
  // Append takes a null child; only the numbering trips on it.
  root->Append(nullptr);
  EXPECT_THROW(root->AddObjects_(file.objects, nullptr), fw::NilObjectException);
  // The six entries are two filled positions, the page tree, the outline dictionary, the root item
  // and A. What was appended before the null child stays in the list.
  EXPECT_EQ(file.objects.size(), 6u);
}

TEST(PDFDocumentOutlineNodeTest, TheRootHasNoTextBeforeItIsNumbered) {
  // An unnumbered root has no outline dictionary or parent to name, so making its text raises.
  EXPECT_THROW(node("Doc")->GetPDFCode_(0), fw::NilObjectException);
}

TEST(PDFDocumentOutlineNodeTest, ADeepTreeIsNumberedAndFreedWithoutExhaustingTheStack) {
  // Both numbering and freeing must handle this depth without a stack frame per level.
  constexpr int32_t kDepth = 200000;
  auto root = node("Doc");
  {
    auto parent = root;
    for (int32_t i = 0; i < kDepth; ++i) {
      auto child = node("");
      parent->Append(child);
      parent = child;
    }
  }
  {
    WriteList file;
    root->AddObjects_(file.objects, nullptr);
    // Three entries before the outline, plus the outline dictionary and the root item, make 5 on
    // top of the 200000-node chain. The deepest node therefore sits at 200004, with parent 200003.
    ASSERT_EQ(file.objects.size(), static_cast<size_t>(kDepth) + 5);
    EXPECT_EQ(file.objects.back()->GetObjectIndex_(), kDepth + 4);
    EXPECT_EQ(file.TextOf(static_cast<size_t>(kDepth) + 4),
              "200004 0 obj\n<< /Title (\xFE\xFF) /Parent 200003 0 R >>\nendobj\n");
  }
  auto unwritten = node("Doc");
  {
    auto parent = unwritten;
    for (int32_t i = 0; i < kDepth; ++i) {
      auto child = node("");
      parent->Append(child);
      parent = child;
    }
  }
  // The unwritten chain still holds its children, so releasing it frees through 200000 nested
  // owners. The written root was left without children when its write list was released.
  unwritten.reset();
  root.reset();
}

TEST(PDFDocumentOutlineNodeTest, ClearingLeavesEveryWrittenNodeWithoutChildren) {
  const auto root = node("Doc");
  const auto a = node("A");
  const auto a1 = node("A1");
  root->Append(a);
  a->Append(a1);
  {
    WriteList file;
    root->AddObjects_(file.objects, nullptr);
  }
  // After the write list is released the children are gone, while the title and the number stay.
  EXPECT_EQ(root->Count(), 0);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(a->GetObjectIndex_(), 5);
  EXPECT_EQ(root->Title, "Doc");
  // Without its links a former item is a root again.
  EXPECT_THROW(a->GetPDFCode_(0), fw::NilObjectException);
}

// Trace: [a,b]; Insert(0,b) gives [b,a,b]; removing an unlisted node changes nothing; Remove(b)
// takes the first b, giving [a,b]; Insert(2,a) at the end gives [a,b,a]; Remove(0) gives [b,a].
TEST(PDFDocumentOutlineNodeTest, ChildListInsertsRemovesTheFirstOccurrenceAndChecksIndexes) {
  const auto root = node("Doc");
  const auto a = node("A");
  const auto b = node("B");
  root->Append(a);
  root->Append(b);
  root->Insert(0, b);
  root->Remove(node("elsewhere"));
  ASSERT_EQ(root->Count(), 3);
  root->Remove(b);
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Child(0), a);
  EXPECT_EQ(root->Child(1), b);
  root->Insert(2, a);
  root->Remove(0);
  EXPECT_EQ(root->Child(0), b);
  EXPECT_EQ(root->Child(1), a);
  EXPECT_THROW(root->Child(2), fw::OutOfBoundsException);
  // Insert accepts an index up to the count, here 2, so 3 is out of range, like Child(2) and
  // Remove(-1).
  EXPECT_THROW(root->Insert(3, a), fw::OutOfBoundsException);
  EXPECT_THROW(root->Remove(-1), fw::OutOfBoundsException);
}

}  // namespace
