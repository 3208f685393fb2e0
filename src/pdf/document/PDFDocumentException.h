#pragma once

#include <cstdint>
#include <string>

#include "framework/core/RuntimeException.h"

// The error of the PDF classes. Only the document writer catches it; it reports it to its
// listener and answers that the write failed.
class PDFDocumentException : public fw::RuntimeException {
public:
  PDFDocumentException(const std::string& message, int32_t errorNumber);

  // The font classes' numbers.
  static constexpr int32_t kFontFileInconsistent = -1;
  static constexpr int32_t kFontFileNotFound = 1;
  static constexpr int32_t kInvalidScalerType = 2;
  static constexpr int32_t kFontFileUnreadable = 3;
  static constexpr int32_t kFontTableMissing = 5;
  static constexpr int32_t kUnsupportedEncodingSubtable = 6;
  static constexpr int32_t kFontNotFound = 7;
  static constexpr int32_t kFontFileFormat = 10;

  static constexpr int32_t kInvalidImageFormat = 9;
  static constexpr int32_t kInvalidColorSpace = 11;
  // A document that a write has started on before: that write emptied its pages.
  static constexpr int32_t kAlreadyWritten = 12;
  // An outline node reached twice while the outline is numbered, or appended or inserted
  // where it would hold itself.
  static constexpr int32_t kOutlineCycle = 13;
  // A byte offset that the ten digits of a cross-reference entry cannot hold.
  static constexpr int32_t kFileTooLarge = 14;
  // A document without pages: PDF readers refuse a page tree that counts none.
  static constexpr int32_t kNoPages = 15;
  // A picture image whose picture has no pixels: readers reject an image of 0 x 0 samples.
  static constexpr int32_t kNoPixels = 16;
  // A page whose physical width or height is not a number above 0, or one of whose sizes or
  // margins cannot be written as a number every reader takes (PDFUtil::IsWritableNumber).
  static constexpr int32_t kInvalidPageSize = 17;
  // An outline node that leads to a page the document does not hold.
  static constexpr int32_t kOutlineTargetOutside = 18;
  // A page the document's page list holds already: the page tree would name it twice.
  static constexpr int32_t kPageListedTwice = 19;
  // A content object whose placement, or an outline item whose position, has a number that
  // is not finite (NaN, an infinity) or too large for readers: its text would write zeros in
  // their place, or readers would take another number, and draw it (or show the item's
  // place) somewhere else or nowhere.
  static constexpr int32_t kInvalidPlacement = 20;
};
