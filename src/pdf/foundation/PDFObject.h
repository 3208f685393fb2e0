#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PDFObject;
class PDFDocumentInfoForPDFPage;

// The write list: element 0 is the file header, numbered objects follow so that each
// object's number is its position, the cross-reference table and the trailer stand last.
using PDFObjectList = std::vector<std::shared_ptr<PDFObject>>;

// Takes an element's text piece by piece, in order.
using PDFTextSink = std::function<void(std::string_view)>;

// Every element of the write list. Byte offsets are 64-bit: a file may grow past 2 GB.
class PDFObject : public std::enable_shared_from_this<PDFObject> {
public:
  virtual ~PDFObject() = default;

  // Records the offset, then answers the element's complete text, byte for byte.
  virtual std::string GetPDFCode_(int64_t byteOffset) = 0;
  // Records the offset, then passes the same text to the sink in one or more pieces. An
  // element that holds a large block of bytes passes the block as it lies, so that the
  // file is written from it instead of from a copy of it inside a text.
  virtual void WritePDFCode_(int64_t byteOffset, const PDFTextSink& write) { write(GetPDFCode_(byteOffset)); }
  // Appends itself and the objects it owns to the write list; a numbered element takes the
  // position it was appended at as its number. The context may be none.
  virtual void AddObjects_(PDFObjectList& objects, const std::shared_ptr<PDFDocumentInfoForPDFPage>& info) = 0;
  // The object number; -1 for the header, the cross-reference table and the trailer.
  virtual int32_t GetObjectIndex_() = 0;
  // The offset recorded by the last GetPDFCode_.
  virtual int64_t GetByteOffset_() = 0;
  // Drops every reference to other PDF objects after a write; numbers and offsets stay.
  virtual void ClearReferences_() = 0;

protected:
  // Appends this element at the end of the list and answers its position there.
  int32_t AppendTo(PDFObjectList& objects) {
    objects.push_back(shared_from_this());
    return static_cast<int32_t>(objects.size() - 1);
  }
};
