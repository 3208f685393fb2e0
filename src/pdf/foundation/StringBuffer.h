#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/EncodedString.h"
#include "framework/core/MemoryBlock.h"
#include "framework/core/TextEncoding.h"

// A growable byte buffer with a text encoding, the text builder of the PDF writer.
// Positions are 1-based byte positions; a search answers 0 for no match. Plain byte
// strings (std::string_view) carry no encoding and are stored unchanged; an EncodedString
// is converted to the buffer's encoding when both carry one and they differ.
// Lengths and positions are 64-bit, so a buffer can hold a whole large PDF file.
class StringBuffer {
public:
  // 16 bytes of storage, empty, UTF-8.
  StringBuffer();
  // The text's bytes and its encoding (none when it carries none).
  explicit StringBuffer(const fw::EncodedString& text);
  // A copy of the other's bytes and encoding; none raises NilObjectException.
  explicit StringBuffer(const std::shared_ptr<StringBuffer>& other);
  virtual ~StringBuffer() = default;

  virtual void Append(std::string_view bytes);
  virtual void Append(const fw::EncodedString& text);
  virtual void Append(const std::shared_ptr<StringBuffer>& other);
  virtual void Insert(int64_t position, std::string_view bytes);
  virtual void Insert(int64_t position, const fw::EncodedString& text);
  virtual void Insert(int64_t position, const std::shared_ptr<StringBuffer>& other);
  virtual void Remove(int64_t position, int64_t length);

  // The used bytes.
  virtual std::string Operator_Convert() const;
  // The used bytes labelled with the buffer's encoding.
  virtual fw::EncodedString ToEncodedString() const;
  // Sets the buffer up anew from the text, as the constructor from a text does.
  virtual void Operator_ConvertFrom(const fw::EncodedString& text);

  virtual std::optional<fw::TextEncoding> Encoding() const;
  // None keeps the bytes; another encoding re-encodes the contents.
  virtual void Encoding(const std::optional<fw::TextEncoding>& encoding);

  virtual bool Equals(const std::shared_ptr<StringBuffer>& other) const;
  virtual int64_t BufferSize() const;
  virtual void BufferSize(int64_t size);
  virtual int64_t ByteLength() const;

  virtual int64_t Find(const fw::EncodedString& text) const;
  virtual int64_t Find(const fw::EncodedString& text, int64_t start) const;
  virtual void Replace(const fw::EncodedString& find, const fw::EncodedString& replacement);
  virtual void Replace(const fw::EncodedString& find, const fw::EncodedString& replacement, int64_t start);
  virtual void ReplaceAll(const fw::EncodedString& find, const fw::EncodedString& replacement);

protected:
  virtual void Resize(int64_t needed);
  virtual int64_t FindOne(const fw::EncodedString& text, int64_t start) const;

  fw::MemoryBlock buffer;
  int64_t lastIndex = -1;

private:
  // The bytes of an incoming text after the incoming-text rule.
  std::string incomingBytes(const fw::EncodedString& text) const;

  int32_t pEncodingCode = fw::TextEncoding::kUTF8Code;
};
