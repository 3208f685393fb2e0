/*
 * Keeps a page's margins, visible size and ordered content objects, and turns them into a page
 * dictionary and a content stream during a write. AddObjects_ appends the resources, lets each
 * content object add what it needs, builds the content stream's text and then numbers the page.
 * MakePDFCode later writes the dictionary from the objects linked then and reopens the page for
 * another write. The physical size is derived, and each margin setter shifts the visible size so
 * that the physical size stays.
 */
#include "pdf/document/PDFPage.h"

#include <algorithm>

#include "framework/core/AutoBusyCursor.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"
#include "pdf/document/PDFContentStream.h"
#include "pdf/document/PDFDocumentInfoForPDFPage.h"
#include "pdf/document/PDFResourcesDictionary.h"
#include "pdf/foundation/PDFGraphicsState.h"
#include "pdf/foundation/PDFPageContentObject.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/foundation/StringBuffer.h"

namespace {

// A margin takes its room from the visible length, so the physical length stays.
void moveMargin(double& margin, double& visibleLength, double newMargin) {
  // Margin 0, visible 612, new margin 72: visible becomes 540 and the physical length stays 612.
  visibleLength += margin - newMargin;
  margin = newMargin;
}

}  // namespace

PDFPage::PDFPage(double width, double height, int32_t marginLeft, int32_t marginRight, int32_t marginTop,
                 int32_t marginBottom)
    : VisibleWidth(width), VisibleHeight(height) {
  // VisibleWidth starts as the whole physical width, and each margin takes its room from it: width
  // 612 with left and right margins of 72 leaves 468 visible.
  MarginLeft(static_cast<double>(marginLeft));
  MarginRight(static_cast<double>(marginRight));
  MarginTop(static_cast<double>(marginTop));
  MarginBottom(static_cast<double>(marginBottom));
}

void PDFPage::AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) {
  // A page that stands twice in the document enters the write list once.
  if (mAlreadyAdded) return;
  const fw::AutoBusyCursor::Suspension busyCursorOff;
  mAlreadyAdded = true;
  mWriteStarted = true;
  const PDFDocumentInfoForPDFPage& context = fw::Deref(info);
  mParentPagesObject = context.PagesObject;

  // Pages given the context's resources dictionary share one XObject list. Without one, the page
  // gets a private dictionary, added to the list here.
  if (context.ResourcesObject) {
    mResourcesObject = context.ResourcesObject;
  } else {
    mResourcesObject = std::make_shared<PDFResourcesDictionary>();
    static_cast<PDFObject&>(*mResourcesObject).AddObjects_(objects, nullptr);
  }

  // Content objects go first so that their XObjects are in the resources before the content text,
  // which looks them up, is made.
  for (const auto& content : mContents) fw::Deref(content).AddObjects_(objects, mResourcesObject, context.EmbedFonts);

  mContentsObject = std::make_shared<PDFContentStream>();
  mContentsObject->AddObjects_(objects, nullptr);
  mContentsObject->Content = MakeContentText();

  // The page takes its number from the list only after everything it refers to is in it.
  TakeNumberIn(objects);
}

std::string PDFPage::MakeContentText() {
  StringBuffer text;
  // Moves the origin to the visible area's bottom-left corner; a left margin of 72 and a bottom
  // margin of 36 shift it by 72 and 36.
  if (MarginLeft() != 0.0 || MarginBottom() != 0.0) {
    text.Append("1 0 0 1 ");
    text.Append(PDFUtil::FStr(MarginLeft(), 3));
    text.Append(" ");
    text.Append(PDFUtil::FStr(MarginBottom(), 3));
    text.Append(" cm");
    text.Append(PDFUtil::kLF);
  }
  // Clips drawing to the visible area when the margins take room. With every margin at 0 the two
  // sizes are equal and no clip is written.
  if (VisibleWidth != PhysicalWidth() || VisibleHeight != PhysicalHeight()) {
    text.Append("0 0 ");
    text.Append(PDFUtil::FStr(VisibleWidth, 3));
    text.Append(" ");
    text.Append(PDFUtil::FStr(VisibleHeight, 3));
    text.Append(" re W n");
    text.Append(PDFUtil::kLF);
  }
  // One graphics state is passed to every content object of the page, in list order.
  const auto state = std::make_shared<PDFGraphicsState>();
  for (const auto& content : mContents)
    text.Append(fw::Deref(content).GetPDFCode_(mResourcesObject->XObjects, VisibleHeight, state));
  return text.Operator_Convert();
}

std::string PDFPage::MakePDFCode() {
  mAlreadyAdded = false;
  std::string text;
  text.append(PDFUtil::FStr(mObjectIndex, 3));
  text.append(" 0 obj ");
  text.append("<< /Type /Page ");
  // The parent is held weakly, so locking yields the pages object only while something else still
  // owns it.
  text.append("/Parent " + PDFUtil::Reference(fw::Deref(mParentPagesObject.lock()).GetObjectIndex_()) + " ");
  text.append("/MediaBox [ 0 0 ");
  text.append(PDFUtil::FStr(PhysicalWidth(), 3));
  text.append(" ");
  text.append(PDFUtil::FStr(PhysicalHeight(), 3));
  text.append(" ] ");
  text.append("/Contents " + PDFUtil::Reference(fw::Deref(mContentsObject).GetObjectIndex_()) + " ");
  text.append("/Resources " + PDFUtil::Reference(fw::Deref(mResourcesObject).GetObjectIndex_()) + " ");
  text.append(">> ");
  text.append("endobj");
  text.append(PDFUtil::kLF);
  return text;
}

void PDFPage::ClearReferences_() {
  mContentsObject = nullptr;
  mParentPagesObject.reset();
  mResourcesObject = nullptr;
  mContents = {};
}

void PDFPage::Append(const std::shared_ptr<PDFPageContentObject>& content) { mContents.push_back(content); }

void PDFPage::Remove(const std::shared_ptr<PDFPageContentObject>& content) {
  const auto found = std::find(mContents.begin(), mContents.end(), content);
  if (found != mContents.end()) Remove(static_cast<int32_t>(found - mContents.begin()));
}

void PDFPage::Remove(int32_t index) {
  // Rejects negative indices and past-the-end indices, such as index 3 on a page of 3 objects.
  if (index < 0 || index >= Count()) throw fw::OutOfBoundsException();
  mContents.erase(mContents.begin() + index);
}

int32_t PDFPage::Count() { return static_cast<int32_t>(mContents.size()); }

std::shared_ptr<PDFPageContentObject> PDFPage::Item(int32_t index) {
  if (index < 0 || index >= Count()) throw fw::OutOfBoundsException();
  return mContents[static_cast<size_t>(index)];
}

double PDFPage::MarginLeft() { return mMarginLeft; }
double PDFPage::MarginRight() { return mMarginRight; }
double PDFPage::MarginTop() { return mMarginTop; }
double PDFPage::MarginBottom() { return mMarginBottom; }

void PDFPage::MarginLeft(double margin) { moveMargin(mMarginLeft, VisibleWidth, margin); }
void PDFPage::MarginRight(double margin) { moveMargin(mMarginRight, VisibleWidth, margin); }
void PDFPage::MarginTop(double margin) { moveMargin(mMarginTop, VisibleHeight, margin); }
void PDFPage::MarginBottom(double margin) { moveMargin(mMarginBottom, VisibleHeight, margin); }

double PDFPage::PhysicalWidth() { return (MarginLeft() + VisibleWidth) + MarginRight(); }
double PDFPage::PhysicalHeight() { return (MarginTop() + VisibleHeight) + MarginBottom(); }

// A width of 600 with left and right margins of 50 sets VisibleWidth to 500.
void PDFPage::PhysicalWidth(double width) { VisibleWidth = width - (MarginLeft() + MarginRight()); }
void PDFPage::PhysicalHeight(double height) { VisibleHeight = height - (MarginTop() + MarginBottom()); }

bool PDFPage::AlreadyAdded() const { return mAlreadyAdded; }
