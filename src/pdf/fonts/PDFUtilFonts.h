#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/FolderItem.h"
#include "framework/core/MemoryBlock.h"
#include "framework/fonts/FontService.h"

class PDFTrueTypeCMapSubtable;

// The functions the font classes add to the PDF text module.
namespace PDFUtil {

// The subtable of the encoding record at recordOffset of a whole cmap table, of the class
// its format asks for. None when the record's subtable header does not lie inside the table
// (the record is skipped); PDFDocumentException 6 for a format that is not supported.
std::shared_ptr<PDFTrueTypeCMapSubtable> ParseEncodingSubtable(const fw::MemoryBlock& data, int64_t recordOffset);

// The existing item that a font location names; none for an empty or relative location or
// a missing item.
std::shared_ptr<fw::FolderItem> FSSpecToFolderItem(const fw::FontLocation& specification);

}  // namespace PDFUtil
