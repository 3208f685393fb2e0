#pragma once

#include <QIODevice>
#include <cstdint>
#include <memory>
#include <string_view>

namespace fw {

// A PNG file's bytes as Qt's reader is handed them: without its text chunks (tEXt, zTXt,
// iTXt), read where they lie. The program uses no text of a picture, while Qt's reader
// takes every one into strings, each of up to 8 MB inflated by libpng and then copied
// several times over as UTF-16; an allocation that fails there throws through Qt code
// built without exceptions, and the strings it had made are lost for the process's life.
// Every other chunk is handed on unchanged, in its order, up to and including the end
// chunk, so that the file still checks out chunk by chunk.
class PNGWithoutTexts : public QIODevice {
public:
  // The view, opened for reading; nothing where the bytes lack the PNG signature or a chunk
  // up to the end chunk claims more bytes than the file holds (libpng would allocate a
  // text, profile or EXIF chunk at the length its head claims before it reads it). Qt's
  // reader refuses a file whose end chunk it cannot reach, so nothing it would decode is
  // refused here. `bytes` must outlive the view.
  static std::unique_ptr<PNGWithoutTexts> Open(std::string_view bytes);

  bool isSequential() const override { return false; }
  qint64 size() const override { return mSize; }

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

private:
  PNGWithoutTexts(std::string_view bytes, qint64 size);
  // Makes the piece handed on (the signature or one chunk whole) the one that holds
  // `position` of the view.
  void moveTo(qint64 position);

  std::string_view mBytes;
  qint64 mSize;
  // The piece read from: where it lies in the file and in the view, and its length.
  uint64_t mPieceInFile = 0;
  qint64 mPieceInView = 0;
  uint64_t mPieceLength = 0;
};

}  // namespace fw
