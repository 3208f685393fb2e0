/*
 * Builds the document's outline as a tree that parents own through mChildren, with weak links up
 * and across. On the root, AddObjects_ takes a number, makes one top-level item carrying the
 * root's title and target, and hangs the root's children under it. It then numbers that item's
 * subtree with numberSubtree, which links parents and siblings. MakePDFCode then writes the root
 * as the outline dictionary and every node with a parent as an item. ClearReferences_ drops the
 * links after the write, and the destructor frees deep trees in a loop.
 */
#include "pdf/document/PDFDocumentOutlineNode.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"
#include "pdf/document/PDFDocumentException.h"
#include "pdf/document/PDFPage.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/PDFVector.h"

namespace {

std::string numberText(int32_t number) { return PDFUtil::FStr(number, 3); }

// Locking an expired link leaves nothing for fw::Deref, so callers check the link first;
// MakePDFCode does this for mParent.
std::string referenceTo(const std::weak_ptr<PDFDocumentOutlineNode>& node) {
  return PDFUtil::Reference(fw::Deref(node.lock()).GetObjectIndex_());
}

}  // namespace

PDFDocumentOutlineNode::PDFDocumentOutlineNode(const std::string& title, const std::shared_ptr<PDFPage>& page)
    : Title(title), TargetPage(page), PositionOnPage(std::make_shared<PDFVector>(0.0, 0.0)) {}

PDFDocumentOutlineNode::~PDFDocumentOutlineNode() {
  // A node owned only by pending loses its children to pending before it dies, so no destructor
  // call finds any children. A chain of 10000 nodes is then freed one node per turn of the loop.
  std::vector<std::shared_ptr<PDFDocumentOutlineNode>> pending = std::move(mChildren);
  if (mTopLevelNode) pending.push_back(std::move(mTopLevelNode));
  while (!pending.empty()) {
    std::shared_ptr<PDFDocumentOutlineNode> node = std::move(pending.back());
    pending.pop_back();
    // Only a node about to die here hands its children over; one still owned elsewhere
    // keeps them.
    if (!node || node.use_count() != 1) continue;
    for (auto& child : node->mChildren) pending.push_back(std::move(child));
    node->mChildren.clear();
    if (node->mTopLevelNode) pending.push_back(std::move(node->mTopLevelNode));
  }
}

std::string PDFDocumentOutlineNode::MakePDFCode() {
  // A caller may set PositionOnPage to none; it is put back to (0, 0) before writing.
  if (!PositionOnPage) PositionOnPage = std::make_shared<PDFVector>(0.0, 0.0);
  // The top-level item's parent is the root, so it is written as an item, while the root, which
  // has no parent, is written as the outline dictionary.
  if (!mParent.expired()) return AppendPDFCodeAsChildNode();
  return AppendPDFCodeAsRootNode();
}

void PDFDocumentOutlineNode::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>&) {
  if (!mParent.expired()) {
    numberSubtree(objects);
    return;
  }
  TakeNumberIn(objects);

  // The file's outline gets one top-level entry, carrying the root's title and target,
  // under which the caller's tree hangs.
  mTopLevelNode = std::make_shared<PDFDocumentOutlineNode>("", nullptr);
  mTopLevelNode->Title = Title;
  mTopLevelNode->TargetPage = TargetPage;
  // shared_from_this needs the root to be owned by a shared_ptr.
  const auto self = std::static_pointer_cast<PDFDocumentOutlineNode>(shared_from_this());
  mTopLevelNode->SetParent_(self);
  mTopLevelNode->SetPrevSibling_(nullptr);
  mTopLevelNode->SetNextSibling_(nullptr);
  // The children stay in the root's list as well, but their parent links now lead to the top-level
  // item, and each Append first runs refuseCycle.
  for (const auto& child : mChildren) {
    mTopLevelNode->Append(child);
    fw::YieldToBackgroundTasks();
  }
  // The new item now has a parent, so this call takes the numberSubtree branch. With root number
  // n, the item gets n+1 and the caller's tree follows it depth first.
  static_cast<PDFObject&>(*mTopLevelNode).AddObjects_(objects, nullptr);
}

void PDFDocumentOutlineNode::numberSubtree(PDFObjectList& objects) {
  struct Frame {
    PDFDocumentOutlineNode* node;
    size_t nextChild;
    size_t childCount;
    std::shared_ptr<PDFDocumentOutlineNode> previous;
  };
  // The root that started the numbering counts as reached: a node of its own tree that
  // leads back to it is a cycle as well.
  std::unordered_set<const PDFDocumentOutlineNode*> reached{this};
  // For the top-level item this parent is the root, so a tree that leads back to the root is
  // refused as well.
  if (const auto parent = mParent.lock()) reached.insert(parent.get());

  TakeNumberIn(objects);
  // childCount is taken when the frame is pushed, and previous holds the last child linked under
  // that parent.
  std::vector<Frame> stack{{this, 0, mChildren.size(), nullptr}};
  while (!stack.empty()) {
    // frame is used only before the push at the end of this step, since that push may move the
    // stack.
    Frame& frame = stack.back();
    if (frame.nextChild >= frame.childCount) {
      stack.pop_back();
      if (!stack.empty()) fw::YieldToBackgroundTasks();
      continue;
    }
    PDFDocumentOutlineNode* parent = frame.node;
    // With children A (holding B) and C, the order is A, B, C; A's next link is C and C's previous
    // link is A, and B has neither.
    const std::shared_ptr<PDFDocumentOutlineNode> child = parent->mChildren[frame.nextChild++];
    fw::RequireObject(child);
    // insert answers false for a node already reached, which also ends a cycle before it could
    // loop.
    if (!reached.insert(child.get()).second)
      throw PDFDocumentException("The outline holds the node \"" + child->Title + "\" more than once.",
                                 PDFDocumentException::kOutlineCycle);

    child->SetParent_(std::static_pointer_cast<PDFDocumentOutlineNode>(parent->shared_from_this()));
    child->SetPrevSibling_(frame.previous);
    if (frame.previous) frame.previous->SetNextSibling_(child);
    frame.previous = child;

    // The number is taken before the child's own frame is pushed, so a parent always precedes its
    // children.
    child->TakeNumberIn(objects);
    stack.push_back({child.get(), 0, child->mChildren.size(), nullptr});
  }
}

void PDFDocumentOutlineNode::refuseCycle(const std::shared_ptr<PDFDocumentOutlineNode>& node) {
  // A none node is let through here; the numbering refuses it later.
  if (!node) return;
  // This node becomes a child of node's when node's subtree holds it: the two would own
  // each other and never be freed, and no outline could be written of them.
  std::unordered_set<const PDFDocumentOutlineNode*> reached{node.get()};
  std::vector<const PDFDocumentOutlineNode*> pending{node.get()};
  while (!pending.empty()) {
    const PDFDocumentOutlineNode* below = pending.back();
    pending.pop_back();
    // a.Append(a) stops on the first turn, because node itself is this node.
    if (below == this)
      throw PDFDocumentException("The outline node \"" + node->Title + "\" would hold itself.",
                                 PDFDocumentException::kOutlineCycle);
    for (const auto& child : below->mChildren)
      if (child && reached.insert(child.get()).second) pending.push_back(child.get());
  }
}

void PDFDocumentOutlineNode::Append(const std::shared_ptr<PDFDocumentOutlineNode>& node) {
  refuseCycle(node);
  mChildren.push_back(node);
}

void PDFDocumentOutlineNode::Remove(const std::shared_ptr<PDFDocumentOutlineNode>& node) {
  // Children are compared as pointers, and only the first match is removed.
  const auto found = std::find(mChildren.begin(), mChildren.end(), node);
  if (found != mChildren.end()) Remove(static_cast<int32_t>(found - mChildren.begin()));
}

void PDFDocumentOutlineNode::Remove(int32_t index) {
  if (index < 0 || index >= Count()) throw fw::OutOfBoundsException();
  mChildren.erase(mChildren.begin() + index);
}

int32_t PDFDocumentOutlineNode::Count() { return static_cast<int32_t>(mChildren.size()); }

void PDFDocumentOutlineNode::Insert(int32_t index, const std::shared_ptr<PDFDocumentOutlineNode>& node) {
  // Count() itself is allowed and adds the node at the end.
  if (index < 0 || index > Count()) throw fw::OutOfBoundsException();
  refuseCycle(node);
  mChildren.insert(mChildren.begin() + index, node);
}

std::shared_ptr<PDFDocumentOutlineNode> PDFDocumentOutlineNode::Child(int32_t index) {
  if (index < 0 || index >= Count()) throw fw::OutOfBoundsException();
  return mChildren[static_cast<size_t>(index)];
}

void PDFDocumentOutlineNode::SetNextSibling_(const std::shared_ptr<PDFDocumentOutlineNode>& node) {
  mNextSibling = node;
}

void PDFDocumentOutlineNode::SetPrevSibling_(const std::shared_ptr<PDFDocumentOutlineNode>& node) {
  mPrevSibling = node;
}

void PDFDocumentOutlineNode::SetParent_(const std::shared_ptr<PDFDocumentOutlineNode>& node) { mParent = node; }

std::string PDFDocumentOutlineNode::AppendPDFCodeAsRootNode() {
  // Only the root's AddObjects_ sets mTopLevelNode and ClearReferences_ drops it. The single
  // top-level item is both /First and /Last.
  const std::string topLevel = PDFUtil::Reference(fw::Deref(mTopLevelNode).GetObjectIndex_());
  std::string text;
  text.append(numberText(mObjectIndex));
  text.append(" 0 obj");
  text.append(PDFUtil::kLF);
  text.append("<< /Type /Outlines ");
  text.append("/First " + topLevel + " ");
  text.append("/Last " + topLevel + " ");
  text.append(">>");
  text.append(PDFUtil::kLF);
  text.append("endobj");
  text.append(PDFUtil::kLF);
  return text;
}

std::string PDFDocumentOutlineNode::AppendPDFCodeAsChildNode() {
  std::string text;
  text.append(numberText(mObjectIndex));
  text.append(" 0 obj");
  text.append(PDFUtil::kLF);
  text.append("<< /Title (");
  text.append(PDFUtil::EncodeStringForPDF(Title));
  text.append(") ");
  text.append("/Parent " + referenceTo(mParent) + " ");
  // The first child has no previous link and the last none next, so those keys are left out.
  if (!mPrevSibling.expired()) text.append("/Prev " + referenceTo(mPrevSibling) + " ");
  if (!mNextSibling.expired()) text.append("/Next " + referenceTo(mNextSibling) + " ");
  if (Count() > 0) {
    text.append("/First " + PDFUtil::Reference(fw::Deref(Child(0)).GetObjectIndex_()) + " ");
    text.append("/Last " + PDFUtil::Reference(fw::Deref(Child(Count() - 1)).GetObjectIndex_()) + " ");
    // Negative: the item is shown closed.
    text.append("/Count " + numberText(-Count()) + " ");
  }
  // The zoom 0 after /XYZ leaves the viewer's zoom unchanged.
  if (TargetPage) {
    text.append("/Dest [ ");
    text.append(PDFUtil::Reference(TargetPage->GetObjectIndex_()));
    text.append(" /XYZ ");
    text.append(PDFUtil::FStr(destinationX(), 3));
    text.append(" ");
    text.append(PDFUtil::FStr(destinationY(), 3));
    text.append(" 0 ]");
  }
  text.append(">>");
  text.append(PDFUtil::kLF);
  text.append("endobj");
  text.append(PDFUtil::kLF);
  return text;
}

bool PDFDocumentOutlineNode::HasWritableDestination() const {
  // No target page means no /Dest is written.
  if (!TargetPage) return true;
  return PDFUtil::IsWritableNumber(destinationX()) && PDFUtil::IsWritableNumber(destinationY());
}

double PDFDocumentOutlineNode::destinationX() const { return PositionOnPage ? PositionOnPage->X : 0.0; }

// Destinations count from the bottom of the physical page.
double PDFDocumentOutlineNode::destinationY() const {
  // A page 792 high with Y 100 gives 692. This needs a target page, and callers reach it only when
  // one is set.
  return fw::Deref(TargetPage).PhysicalHeight() - (PositionOnPage ? PositionOnPage->Y : 0.0);
}

void PDFDocumentOutlineNode::ClearReferences_() {
  // Dropping the children and the top-level item breaks the chain from the root through its item
  // down to the caller's nodes.
  mChildren = {};
  mNextSibling.reset();
  mPrevSibling.reset();
  mParent.reset();
  mTopLevelNode = nullptr;
}
