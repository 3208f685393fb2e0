#include "pdf/fonts/PDFUtilFonts.h"

#include "pdf/document/PDFDocumentException.h"
#include "pdf/foundation/PDFUtil.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType0.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType10.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType12.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType13.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType14.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType2.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType4.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType6.h"
#include "pdf/fonts/PDFTrueTypeCMapSubtableType8.h"
#include "pdf/fonts/SfntReading.h"

namespace PDFUtil {

namespace {

// Bytes of a subtable's header by format: format and 16-bit length and language; format
// 14's 16-bit format and 32-bit length; the 16.16 format, 32-bit length and language.
constexpr int64_t kShortHeader = 6;
constexpr int64_t kVariationHeader = 6;
constexpr int64_t kLongHeader = 12;

}  // namespace

std::shared_ptr<PDFTrueTypeCMapSubtable> ParseEncodingSubtable(const fw::MemoryBlock& data, int64_t recordOffset) {
  if (!sfnt::Fits(data, recordOffset, 8)) return nullptr;
  const int64_t start = sfnt::I32(data, recordOffset + 4);
  if (!sfnt::Fits(data, start, 2)) return nullptr;
  const int32_t format = sfnt::U16(data, start);
  auto withHeader = [&](int64_t headerSize, auto make) -> std::shared_ptr<PDFTrueTypeCMapSubtable> {
    if (!sfnt::Fits(data, start, headerSize)) return nullptr;
    return make();
  };
  switch (format) {
    case 0: return withHeader(kShortHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType0>(data, recordOffset); });
    case 2: return withHeader(kShortHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType2>(data, recordOffset); });
    case 4: return withHeader(kShortHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType4>(data, recordOffset); });
    case 6: return withHeader(kShortHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType6>(data, recordOffset); });
    case 14:
      return withHeader(kVariationHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType14>(data, recordOffset); });
    default: break;
  }
  const float version = sfnt::Fits(data, start, 4) ? static_cast<float>(sfnt::I32(data, start) / 65536.0) : 0.0f;
  if (version == 8.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType8>(data, recordOffset); });
  if (version == 10.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType10>(data, recordOffset); });
  if (version == 12.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType12>(data, recordOffset); });
  if (version == 13.0f)
    return withHeader(kLongHeader, [&] { return std::make_shared<PDFTrueTypeCMapSubtableType13>(data, recordOffset); });
  throw PDFDocumentException("Invalid encoding subtable version " + FStr(format, 3) + " (int) or " + FStr(version, 3) +
                                 " (float).",
                             PDFDocumentException::kUnsupportedEncodingSubtable);
}

std::shared_ptr<fw::FolderItem> FSSpecToFolderItem(const fw::FontLocation& specification) {
  if (specification.File.empty() || !specification.File.is_absolute()) return nullptr;
  auto item = std::make_shared<fw::FolderItem>(specification.File);
  if (!item->Exists()) return nullptr;
  return item;
}

}  // namespace PDFUtil
