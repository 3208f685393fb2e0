/*
 * Keeps text bytes in a MemoryBlock whose used part is offsets 0 through lastIndex, so ByteLength
 * is lastIndex + 1, and the storage size never drops below 16 bytes. Appends, inserts and removals
 * size the storage through Resize, which doubles it until the new length fits and quarters it
 * while it exceeds four times the need. pEncodingCode labels the bytes, with -1 for none. Before
 * any write or search, incomingBytes converts an EncodedString to that label. Positions that
 * callers see are 1-based and become 0-based offsets just before the block is touched.
 */
#include "pdf/foundation/StringBuffer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "framework/core/BackgroundTasks.h"
#include "framework/core/NilObjectException.h"
#include "framework/core/OutOfBoundsException.h"

namespace {

// BufferSize(0) still keeps 16 bytes of storage.
constexpr int64_t kMinimumCapacity = 16;
// Encoding() treats any negative code as no encoding.
constexpr int32_t kNoEncoding = -1;
// Equals compares in blocks so that a comparison of whole files still yields now and then.
constexpr int64_t kCompareBlock = 64 * 1024;

int64_t byteCount(std::string_view bytes) { return static_cast<int64_t>(bytes.size()); }

int32_t codeOf(const std::optional<fw::TextEncoding>& encoding) {
  return encoding ? encoding->code() : kNoEncoding;
}

// Raw bytes pass between two buffers unchanged when they share an encoding or when either
// one has none to convert from or to.
bool bytesPassUnchanged(int32_t ownCode, int32_t otherCode) {
  // For example, a UTF-8 buffer and an unlabelled one exchange their bytes as they are.
  return ownCode == otherCode || ownCode == kNoEncoding || otherCode == kNoEncoding;
}

}  // namespace

// The encoding comes from pEncodingCode's initializer, UTF-8; lastIndex -1 means empty.
StringBuffer::StringBuffer() : buffer(kMinimumCapacity) {}

// An empty text gives lastIndex -1 and 16 bytes of storage.
StringBuffer::StringBuffer(const fw::EncodedString& text)
    : buffer(std::max(kMinimumCapacity, byteCount(text.bytes))),
      lastIndex(byteCount(text.bytes) - 1),
      pEncodingCode(codeOf(text.encoding)) {
  buffer.StringValue(0, text.bytes);
}

// The storage matches the source's size, not its length, so spare room is kept; only the used
// bytes are copied.
StringBuffer::StringBuffer(const std::shared_ptr<StringBuffer>& other) {
  const StringBuffer& source = fw::Deref(other);
  buffer = fw::MemoryBlock(std::max(kMinimumCapacity, source.BufferSize()));
  pEncodingCode = source.pEncodingCode;
  const int64_t length = source.ByteLength();
  buffer.CopyBytes(source.buffer, 0, 0, length);
  lastIndex = length - 1;
}

// For length 10 and storage 16, appending 8 bytes calls Resize(18), which grows the storage to 32.
void StringBuffer::Append(std::string_view bytes) {
  const int64_t length = ByteLength();
  const int64_t added = byteCount(bytes);
  if (added == 0) return;
  if (BufferSize() < length + added) Resize(length + added);
  buffer.StringValue(length, bytes);
  lastIndex += added;
}

// The bytes are converted only when both sides are labelled and the labels differ; otherwise they
// are stored raw.
void StringBuffer::Append(const fw::EncodedString& text) { Append(std::string_view(incomingBytes(text))); }

void StringBuffer::Append(const std::shared_ptr<StringBuffer>& other) {
  const StringBuffer& source = fw::Deref(other);
  if (!bytesPassUnchanged(pEncodingCode, source.pEncodingCode)) {
    // Both sides are labelled here, so the detour through an EncodedString lets incomingBytes
    // convert the source to this buffer's encoding.
    Append(source.ToEncodedString());
    return;
  }
  // Taken before any resize: when the source is this buffer, its length is the old one.
  const int64_t length = ByteLength();
  const int64_t added = source.ByteLength();
  if (BufferSize() < length + added) Resize(length + added);
  buffer.CopyBytes(source.buffer, 0, length, added);
  lastIndex += added;
}

void StringBuffer::Insert(int64_t position, std::string_view bytes) {
  const int64_t length = ByteLength();
  // Position length + 1 is just past the end and appends, so an empty buffer accepts only 1; 0 or
  // length + 2 throws.
  if (position == length + 1) {
    Append(bytes);
    return;
  }
  if (position < 1 || position > length) throw fw::OutOfBoundsException();
  const int64_t added = byteCount(bytes);
  // An empty text at a valid position changes nothing.
  if (added == 0) return;
  if (BufferSize() < length + added) Resize(length + added);
  const int64_t offset = position - 1;
  // "abc" with "XY" at 2: "bc" moves from offset 1 to offset 3, then "XY" fills offset 1, giving
  // "aXYbc".
  buffer.MoveBytes(offset, offset + added, length - offset);
  buffer.StringValue(offset, bytes);
  lastIndex += added;
}

void StringBuffer::Insert(int64_t position, const fw::EncodedString& text) {
  const int64_t length = ByteLength();
  if (position == length + 1) {
    Append(text);
    return;
  }
  // The bounds are checked first, so a bad position throws before any conversion.
  if (position < 1 || position > length) throw fw::OutOfBoundsException();
  Insert(position, std::string_view(incomingBytes(text)));
}

void StringBuffer::Insert(int64_t position, const std::shared_ptr<StringBuffer>& other) {
  // A null source raises here, even when the position is out of range.
  const StringBuffer& source = fw::Deref(other);
  const int64_t length = ByteLength();
  if (position == length + 1) {
    Append(other);
    return;
  }
  if (position < 1 || position > length) throw fw::OutOfBoundsException();
  if (bytesPassUnchanged(pEncodingCode, source.pEncodingCode)) {
    // A copy first: the source may be this very buffer, whose bytes are about to move.
    Insert(position, std::string_view(source.Operator_Convert()));
    return;
  }
  // Both sides are labelled and differ, so a copy is re-encoded to this buffer's encoding before
  // insertion.
  StringBuffer converted(other);
  converted.Encoding(Encoding());
  Insert(position, std::string_view(converted.Operator_Convert()));
}

// An out-of-range position or a non-positive length is ignored silently, and the count is cut at
// the end: on "abcdef", Remove(5, 10) removes 2 bytes, leaving "abcd".
void StringBuffer::Remove(int64_t position, int64_t length) {
  const int64_t used = ByteLength();
  if (position < 1 || position > used) return;
  const int64_t removed = std::min(length, used - position + 1);
  if (removed <= 0) return;
  const int64_t offset = position - 1;
  buffer.MoveBytes(offset + removed, offset, used - offset - removed);
  lastIndex = std::max(lastIndex - removed, int64_t{-1});
  // This may shrink the storage: 64 bytes with 10 left in use becomes 16.
  Resize(ByteLength());
}

std::string StringBuffer::Operator_Convert() const { return buffer.StringValue(0, ByteLength()); }

fw::EncodedString StringBuffer::ToEncodedString() const { return {Operator_Convert(), Encoding()}; }

// The buffer is rebuilt through the constructor, so the storage rule and the label match those of
// a new buffer.
void StringBuffer::Operator_ConvertFrom(const fw::EncodedString& text) {
  StringBuffer fresh(text);
  buffer = std::move(fresh.buffer);
  lastIndex = fresh.lastIndex;
  pEncodingCode = fresh.pEncodingCode;
}

std::optional<fw::TextEncoding> StringBuffer::Encoding() const {
  if (pEncodingCode < 0) return std::nullopt;
  return fw::Encodings::GetFromCode(pEncodingCode);
}

void StringBuffer::Encoding(const std::optional<fw::TextEncoding>& encoding) {
  if (!encoding) {
    pEncodingCode = kNoEncoding;
    return;
  }
  if (encoding->code() == pEncodingCode) return;
  // Bytes without a label are only relabelled: there is nothing to convert them from.
  const fw::EncodedString converted = ToEncodedString().ConvertedTo(*encoding);
  const int64_t length = byteCount(converted.bytes);
  // The storage is set to the exact converted length (at least 16) rather than doubled.
  BufferSize(length);
  buffer.StringValue(0, converted.bytes);
  lastIndex = length - 1;
  pEncodingCode = encoding->code();
}

// The labels must match: equal bytes with different labels, or one without a label, compare
// unequal. The storage size is ignored.
bool StringBuffer::Equals(const std::shared_ptr<StringBuffer>& other) const {
  const StringBuffer& source = fw::Deref(other);
  if (pEncodingCode != source.pEncodingCode) return false;
  const int64_t length = ByteLength();
  if (length != source.ByteLength()) return false;
  // A 200 KiB buffer is compared in four blocks, the last of them 8 KiB.
  for (int64_t offset = 0; offset < length; offset += kCompareBlock) {
    fw::YieldToBackgroundTasks();
    if (!buffer.BytesEqual(offset, source.buffer, offset, std::min(kCompareBlock, length - offset))) return false;
  }
  return true;
}

int64_t StringBuffer::BufferSize() const { return buffer.Size(); }

void StringBuffer::BufferSize(int64_t size) {
  buffer.Size(std::max(size, kMinimumCapacity));
  // The buffer's own operations never shrink below the contents; should a caller do so,
  // the contents are cut to what the storage still holds.
  lastIndex = std::min(lastIndex, buffer.Size() - 1);
}

int64_t StringBuffer::ByteLength() const { return lastIndex + 1; }

int64_t StringBuffer::Find(const fw::EncodedString& text) const { return Find(text, 1); }

// Boyer–Moore–Horspool search over the used bytes; start is clamped to at least 1. A one-byte
// pattern takes the linear FindOne.
int64_t StringBuffer::Find(const fw::EncodedString& text, int64_t start) const {
  // Converted first: one character may take one byte in the pattern and more here.
  const std::string pattern = incomingBytes(text);
  if (pattern.size() == 1) return FindOne(fw::EncodedString{pattern, Encoding()}, start);
  const int64_t patternLength = byteCount(pattern);
  const int64_t length = ByteLength();
  start = std::max(start, int64_t{1});
  // An empty pattern, or one longer than the rest of the buffer from start, finds nothing.
  if (patternLength == 0 || start > length || patternLength > length - start + 1) return 0;

  const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
  const uint8_t* bytes = buffer.Data();
  std::array<int64_t, 256> skip{};
  skip.fill(patternLength);
  // Each byte skips by its distance from its last occurrence before the final byte to the
  // pattern's end; for "abca", 'a' skips 3, 'b' 2, 'c' 1, and any other byte 4.
  for (int64_t i = 0; i + 1 < patternLength; ++i) skip[p[i]] = patternLength - 1 - i;

  const uint8_t last = p[patternLength - 1];
  // index is the 0-based offset of the byte under the window's end; the skip for that byte moves
  // the window.
  for (int64_t index = start - 1 + patternLength - 1; index < length; index += skip[bytes[index]]) {
    fw::YieldToBackgroundTasks();
    if (bytes[index] != last) continue;
    int64_t back = 1;
    while (back < patternLength && bytes[index - back] == p[patternLength - 1 - back]) ++back;
    // index - patternLength + 2 is the 1-based start: "abca" in "xxabca" ends at offset 5 and
    // answers 3.
    if (back == patternLength) return index - patternLength + 2;
  }
  return 0;
}

// Only the first byte of the text is sought.
int64_t StringBuffer::FindOne(const fw::EncodedString& text, int64_t start) const {
  if (text.bytes.empty()) return 0;
  const auto wanted = static_cast<uint8_t>(text.bytes.front());
  const uint8_t* bytes = buffer.Data();
  const int64_t length = ByteLength();
  for (int64_t index = std::max(start, int64_t{1}) - 1; index < length; ++index) {
    fw::YieldToBackgroundTasks();
    if (bytes[index] == wanted) return index + 1;
  }
  return 0;
}

void StringBuffer::Replace(const fw::EncodedString& find, const fw::EncodedString& replacement) {
  Replace(find, replacement, 1);
}

// Only the first match at or after start is replaced; an empty pattern matches nothing, and an
// empty replacement only removes.
void StringBuffer::Replace(const fw::EncodedString& find, const fw::EncodedString& replacement, int64_t start) {
  // Converted once here and labelled as the buffer's own, so Find does not convert again.
  const fw::EncodedString pattern{incomingBytes(find), Encoding()};
  const std::string replacementBytes = incomingBytes(replacement);
  const int64_t position = Find(pattern, start);
  if (position == 0) return;
  // When the match ended the buffer, the later Insert sees position length + 1 and appends:
  // replacing "c" in "abc" with "X" gives "abX".
  Remove(position, byteCount(pattern.bytes));
  if (!replacementBytes.empty()) Insert(position, std::string_view(replacementBytes));
}

// For "aaa", replacing "a" with "aa" gives "aaaaaa", since each search restarts after the inserted
// text. An empty pattern returns at once.
void StringBuffer::ReplaceAll(const fw::EncodedString& find, const fw::EncodedString& replacement) {
  const fw::EncodedString pattern{incomingBytes(find), Encoding()};
  const std::string replacementBytes = incomingBytes(replacement);
  for (int64_t start = 1;;) {
    fw::YieldToBackgroundTasks();
    const int64_t position = Find(pattern, start);
    if (position == 0) return;
    Remove(position, byteCount(pattern.bytes));
    if (!replacementBytes.empty()) Insert(position, std::string_view(replacementBytes));
    // The inserted text is never searched again, so a replacement holding the pattern ends.
    start = position + byteCount(replacementBytes);
  }
}

// Doubling stops once it would overflow and takes needed itself; the quarter step is guarded so
// that needed * 4 cannot overflow. Each quarter still holds needed, because capacity > 4 * needed.
void StringBuffer::Resize(int64_t needed) {
  int64_t capacity = BufferSize();
  while (capacity < needed) {
    fw::YieldToBackgroundTasks();
    capacity = capacity > std::numeric_limits<int64_t>::max() / 2 ? needed : capacity * 2;
  }
  while (needed <= std::numeric_limits<int64_t>::max() / 4 && capacity > needed * 4) {
    fw::YieldToBackgroundTasks();
    capacity /= 4;
  }
  if (capacity != BufferSize()) BufferSize(capacity);
}

// An unlabelled text or buffer, or equal labels, leaves the bytes unconverted.
std::string StringBuffer::incomingBytes(const fw::EncodedString& text) const {
  const std::optional<fw::TextEncoding> own = Encoding();
  if (text.encoding && own && text.encoding->code() != own->code())
    return fw::ConvertEncoding(text.bytes, *text.encoding, *own);
  return text.bytes;
}
