#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFPage;
class PDFVector;

// A bookmark of the document's outline. The document owns one root; callers hang nodes
// below it. While the root is numbered it makes one top-level item that carries its title
// and target page and holds its children, so the file's outline has a single top-level
// entry. Parent and sibling links exist only between numbering and ClearReferences_.
//
// The child list is 0-based; an index outside it raises fw::OutOfBoundsException.
class PDFDocumentOutlineNode : public PDFNumberedObject {
public:
  // The page may be none.
  PDFDocumentOutlineNode(const std::string& title, const std::shared_ptr<PDFPage>& page);
  // Frees a deep tree without one nested destructor call per level.
  ~PDFDocumentOutlineNode() override;

  // Numbers the node and its subtree depth first, a parent before its children, and links
  // parents and siblings. A node reached twice (a cycle, or a node under two parents)
  // raises PDFDocumentException kOutlineCycle; a none child raises fw::NilObjectException.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Drops the children and every link; title, target, position, number and offset stay.
  void ClearReferences_() override;

  // Append and Insert refuse a node that is this node or holds it somewhere below: they
  // raise PDFDocumentException kOutlineCycle and leave the children as they were. A node
  // under two parents is left to the numbering, which refuses it.
  virtual void Append(const std::shared_ptr<PDFDocumentOutlineNode>& node);
  // Removes the first child that is this very node; nothing when it is not a child.
  virtual void Remove(const std::shared_ptr<PDFDocumentOutlineNode>& node);
  virtual void Remove(int32_t index);
  virtual int32_t Count();
  // Valid indexes run from 0 to Count().
  virtual void Insert(int32_t index, const std::shared_ptr<PDFDocumentOutlineNode>& node);
  virtual std::shared_ptr<PDFDocumentOutlineNode> Child(int32_t index);

  virtual void SetNextSibling_(const std::shared_ptr<PDFDocumentOutlineNode>& node);
  virtual void SetPrevSibling_(const std::shared_ptr<PDFDocumentOutlineNode>& node);
  virtual void SetParent_(const std::shared_ptr<PDFDocumentOutlineNode>& node);

  std::string Title;
  std::shared_ptr<PDFPage> TargetPage;
  // Shown at the top left of the viewer's window; page units from the top left of the
  // target page, y downwards. None is written as (0, 0).
  std::shared_ptr<PDFVector> PositionOnPage;

  // Whether the numbers an item's destination writes (x, and y counted from the bottom of
  // the target page) are numbers every reader takes as written (PDFUtil::IsWritableNumber).
  // An item without a target page writes none.
  bool HasWritableDestination() const;

protected:
  // The outline dictionary of the root, or the item of a node with a parent.
  std::string MakePDFCode() override;
  // The outline dictionary of the root.
  virtual std::string AppendPDFCodeAsRootNode();
  // An item of the outline.
  virtual std::string AppendPDFCodeAsChildNode();

  std::vector<std::shared_ptr<PDFDocumentOutlineNode>> mChildren;
  // Parents own their children; the links across and up do not own, so a tree whose
  // write failed half-way is still freed.
  std::weak_ptr<PDFDocumentOutlineNode> mNextSibling;
  std::weak_ptr<PDFDocumentOutlineNode> mPrevSibling;
  std::weak_ptr<PDFDocumentOutlineNode> mParent;
  std::shared_ptr<PDFDocumentOutlineNode> mTopLevelNode;

private:
  // The destination's x and y in the PDF's bottom-left page units.
  double destinationX() const;
  double destinationY() const;
  // Raises kOutlineCycle when node's subtree, node included, holds this node.
  void refuseCycle(const std::shared_ptr<PDFDocumentOutlineNode>& node);
  // Appends this item and its whole subtree, keeping its own stack instead of recursing,
  // so that neither a deep tree nor a cycle can exhaust the call stack.
  void numberSubtree(PDFObjectList& objects);
};
