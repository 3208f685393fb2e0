#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/core/MemoryBlock.h"
#include "framework/fonts/FontService.h"

class PDFTrueTypeCMapSubtable;
class PDFTrueTypeFontTable;

// The functions the font classes add to the PDF text module.
namespace PDFUtil {

// The platform IDs of the records of a font's 'cmap' and 'name' tables, and the encoding
// IDs the font classes choose a subtable by.
inline constexpr int32_t kPlatformUnicode = 0;
inline constexpr int32_t kPlatformMacintosh = 1;
inline constexpr int32_t kPlatformWindows = 3;
inline constexpr int32_t kEncodingRoman = 0;
inline constexpr int32_t kEncodingUnicodeBMP = 1;

// The subtable of the encoding record at recordOffset of a whole cmap table, of the class
// its format asks for. None when the record's subtable header does not lie inside the table
// (the record is skipped); PDFDocumentException 6 for a format that is not supported.
std::shared_ptr<PDFTrueTypeCMapSubtable> ParseEncodingSubtable(const fw::MemoryBlock& data, int64_t recordOffset);

// The existing item that a font location names; none for an empty or relative location or
// a missing item.
std::shared_ptr<fw::FolderItem> FSSpecToFolderItem(const fw::FontLocation& specification);

// The Unicode value of a WinAnsiEncoding code (0 to 255), or none for the five codes the
// encoding leaves undefined.
std::optional<int32_t> WinAnsiToUnicode(int32_t code);
// The Unicode value of a Mac OS Roman code (0 to 255).
int32_t MacRomanToUnicode(int32_t code);
// The Mac OS Roman code of a Unicode value, or none when Mac OS Roman cannot hold it.
std::optional<int32_t> UnicodeToMacRoman(int32_t unicode);

// Raises PDFDocumentException 5 for a missing table, in the form "'hhea' table missing
// from font "Name."", and 10 when the table holds fewer than `needed` bytes: its fields
// would be read past its end.
PDFTrueTypeFontTable& RequireTableBytes(const std::shared_ptr<PDFTrueTypeFontTable>& table, const std::string& tag,
                                        int64_t needed, const std::string& fontName);


}  // namespace PDFUtil
