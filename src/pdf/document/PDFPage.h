#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/foundation/PDFNumberedObject.h"

class PDFContentStream;
class PDFPageContentObject;
class PDFResourcesDictionary;

// One page: a physical size split into four margins and a visible area, and the content
// objects drawn in that area, in order. Content objects are placed from the top left of
// the visible area; the page hands them the visible height to turn that into PDF space.
//
// The physical size is never stored: it is the visible size plus the margins. The content
// list is 0-based; an index outside it raises fw::OutOfBoundsException.
class PDFPage : public PDFNumberedObject {
public:
  // width and height are the physical size; the margins are whole page units.
  PDFPage(double width, double height, int32_t marginLeft, int32_t marginRight, int32_t marginTop,
          int32_t marginBottom);

  // Appends, once per write, the resources, what the content objects need, the content
  // stream and the page itself, and fixes the content stream's text. The context must be
  // given.
  void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) override;
  // Drops the links of the last write and every content object.
  void ClearReferences_() override;

  // Neither none nor an object already on the page is refused; an object appended twice
  // is drawn twice.
  virtual void Append(const std::shared_ptr<PDFPageContentObject>& content);
  // Removes the first entry that is this very object; nothing when it is not there.
  virtual void Remove(const std::shared_ptr<PDFPageContentObject>& content);
  virtual void Remove(int32_t index);
  virtual int32_t Count();
  virtual std::shared_ptr<PDFPageContentObject> Item(int32_t index);

  // A margin setter keeps the physical size and moves the visible edge.
  virtual double MarginLeft();
  virtual double MarginRight();
  virtual double MarginTop();
  virtual double MarginBottom();
  virtual void MarginLeft(double margin);
  virtual void MarginRight(double margin);
  virtual void MarginTop(double margin);
  virtual void MarginBottom(double margin);
  // A physical-size setter keeps the margins and moves the visible size.
  virtual double PhysicalWidth();
  virtual double PhysicalHeight();
  virtual void PhysicalWidth(double width);
  virtual void PhysicalHeight(double height);

  // True from AddObjects_ until GetPDFCode_: the page is in a write list whose texts are
  // not yet made.
  bool AlreadyAdded() const;
  // True for good once the page has entered a write list: that write empties its content
  // list, so another document would get it blank.
  bool WriteStarted() const { return mWriteStarted; }

  // Assigning one keeps the margins and so changes the physical size.
  double VisibleWidth = 0.0;
  double VisibleHeight = 0.0;

protected:
  // The page dictionary; the page may be added to a write list again afterwards.
  std::string MakePDFCode() override;
  // The operators of the content stream: margin translation, clip, then every content
  // object in order.
  virtual std::string MakeContentText();

  std::vector<std::shared_ptr<PDFPageContentObject>> mContents;
  std::shared_ptr<PDFResourcesDictionary> mResourcesObject;
  // The page tree root lists the page; the page only looks back at it, for its number.
  std::weak_ptr<PDFObject> mParentPagesObject;
  std::shared_ptr<PDFContentStream> mContentsObject;
  bool mAlreadyAdded = false;
  bool mWriteStarted = false;
  double mMarginTop = 0.0;
  double mMarginRight = 0.0;
  double mMarginLeft = 0.0;
  double mMarginBottom = 0.0;
};
