/*
 * Stores the position, display size and format that page images share, and routes the public data
 * and matching calls to protected Event_ hooks that subclasses override. Moves from the content
 * base go through the virtual setters. Clearing references drops only the link to the XObject.
 */
#include "pdf/document/PDFImageBase.h"

#include "pdf/document/PDFImageXObject.h"

// The calls are qualified; during construction a subclass override would not run in any case.
PDFImageBase::PDFImageBase(double left, double top, double displayWidth, double displayHeight) {
  PDFImageBase::Left(left);
  PDFImageBase::Top(top);
  PDFImageBase::DisplayWidth(displayWidth);
  PDFImageBase::DisplayHeight(displayHeight);
}

double PDFImageBase::Left() { return mLeft; }
void PDFImageBase::Left(double left) { mLeft = left; }
double PDFImageBase::Top() { return mTop; }
void PDFImageBase::Top(double top) { mTop = top; }
double PDFImageBase::DisplayWidth() { return mDisplayWidth; }
void PDFImageBase::DisplayWidth(double width) { mDisplayWidth = width; }
double PDFImageBase::DisplayHeight() { return mDisplayHeight; }
void PDFImageBase::DisplayHeight(double height) { mDisplayHeight = height; }
int32_t PDFImageBase::ImageFormat() { return mImageFormat; }
void PDFImageBase::ImageFormat(int32_t format) { mImageFormat = format; }

std::string PDFImageBase::ImageData_() { return Event_GetImageData(); }

bool PDFImageBase::Matches_(const std::shared_ptr<PDFImage>& other) { return Event_Matches(other); }

// Left 10 moved by 5 becomes 15. The move goes through the virtual getter and setter, so a
// subclass override of Left takes part.
void PDFImageBase::Event_AdjustLeftEvent(double distance) { Left(Left() + distance); }

void PDFImageBase::Event_AdjustTopEvent(double distance) { Top(Top() + distance); }

void PDFImageBase::Event_ClearReferences() { mXObject = nullptr; }

std::string PDFImageBase::Event_GetImageData() { return ""; }

bool PDFImageBase::Event_Matches(const std::shared_ptr<PDFImage>&) { return false; }
