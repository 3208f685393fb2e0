#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "framework/core/Durability.h"
#include "framework/core/FolderItem.h"
#include "framework/core/MemoryBudget.h"
#include "framework/core/PrivateFolder.h"
#include "framework/core/WriteFault.h"
#include "framework/media/Graphics.h"
#include "framework/media/RGBSurface.h"

namespace fw {

// A bitmap picture. Its pixels are always opaque; the image is kept as Format_RGB32 or
// Format_ARGB32 with full alpha, so the encoders can rely on one layout.
class Picture {
public:
  // The store format of SaveAsPicture: lossless and quick to read back.
  static constexpr int32_t kStoreFormat = 350;

  // The quality SaveAsJPEG uses, on the scale 0 to 100.
  static constexpr int kDefaultJPEGQuality = 90;

  // Every pixel opaque white. A size of 0 (or less) makes an empty picture without pixels.
  Picture(int32_t width, int32_t height);
  // Takes over the image; transparent parts are laid over white.
  explicit Picture(QImage image);

  int32_t Width() const { return mImage.width(); }
  int32_t Height() const { return mImage.height(); }

  RGBSurface Surface() { return RGBSurface(*this); }
  // A drawing context on the picture's pixels.
  fw::Graphics Graphics();

  const QImage& Image() const { return mImage; }
  QImage& Image() { return mImage; }

  // How the picture is drawn over what lies under it: kOpaque covers it with every pixel,
  // kWhiteTransparent lets it show through the picture's pure white pixels (an icon drawn
  // onto a new, white picture then shows over a button's background). The pixels
  // themselves stay opaque; only drawing looks at this.
  static constexpr int32_t kOpaque = 0;
  static constexpr int32_t kWhiteTransparent = 1;
  int32_t Transparent() const { return mTransparent; }
  void Transparent(int32_t mode) { mTransparent = mode; }
  // The pixels as drawing lays them over others: Image() itself when opaque, else a copy
  // whose white pixels are clear.
  QImage DrawnImage() const;

  // The pixels as raw samples: three bytes red, green, blue per pixel, left to right, rows
  // from top to bottom, nothing between rows.
  std::string RGBSamples() const;

  // Writes the picture as a JPEG file at kDefaultJPEGQuality, always of three components
  // (red, green, blue), whatever layout the image was given. Answers True only when every
  // byte reached the file; on failure an existing file is left as it was.
  // A Scratch file is not synced to the disk.
  bool SaveAsJPEG(const FolderItem& file, Durability durability = Durability::Kept) const;

  // Writes the picture in the given format (kStoreFormat: binary PPM, whatever the file's
  // name), replacing the file only when every byte was written. Answers success; an
  // unknown format writes nothing and answers False.
  bool SaveAsPicture(const FolderItem& file, int32_t format = kStoreFormat) const;

  // Writes the picture in the store's format as the entry `name` of the folder the program
  // holds open, inside that very folder whatever its path names meanwhile, replacing the
  // entry as it stands (FileReplacement::BeginEntry): a link there is replaced, its target
  // left untouched, and a FIFO, device, socket or folder is refused. Answers whether the
  // picture took the entry's place; when it did not, `fault`, when given, says what the
  // system refused (a full disk, a read-only one, ...), or None when the entry was refused
  // for what stands there. Nothing half-written is left either way.
  bool SaveInStore(const PrivateFolder& folder, const std::string& name, WriteFault* fault = nullptr) const;
  // As SaveInStore, but only over the very regular file that was read, stamped `read`:
  // anything else in the entry by then, a link among it, keeps its place.
  bool SaveInStoreOver(const PrivateFolder& folder, const std::string& name,
                       const FolderItem::ContentStamp& read) const;

  // The picture in a file of JPEG, PNG, GIF, BMP, TIFF, WebP or Netpbm (the store's
  // format), told by its first bytes whatever its name, upright as its camera tagged it,
  // decoded in this process: for the program's own pictures. A file from outside is decoded
  // by a helper process instead (PictureHelpers), where what its decoder does cannot hurt.
  // nullptr when the file is not a complete picture (empty, cut short, another format, not
  // a regular file), for one whose header claims more than kLargestWholePixels, and for
  // one whose length changed while it waited for its memory (DecodeBudget).
  static std::shared_ptr<Picture> Open(const FolderItem& file);

  // As Open, for a small picture of the program's own (at most side x side) in the store's
  // format (binary PPM, read by the program's own reader and no decoder library; anything
  // else answers nullptr) that must not wait behind the decodes of other files: the page's
  // store pictures, which its render and output read while a folder of large pictures
  // loads. When its file and decode need no more memory than such a picture, that memory
  // is taken from DecodeBudget at once (still counted, so the other threads wait for it); a
  // larger one waits its turn as Open's do.
  static std::shared_ptr<Picture> OpenSmall(const FolderItem& file, int32_t side);
  // As OpenSmall, for the entry `name` of a folder held open, read inside that very folder
  // (PrivateFolder::OpenEntry).
  static std::shared_ptr<Picture> OpenSmall(const PrivateFolder& folder, const std::string& name, int32_t side);

  // As Open, for a picture that is to be shown at most width x height: a JPEG whose upright
  // picture is larger than that is decoded at the size it fits into the box (keeping its
  // shape, sides truncated as the store's fit does, at least 1 pixel), which libjpeg does
  // far quicker than a full decode; a non-interlaced PNG at least twice its fit is read
  // at the largest whole fraction of its size that still covers the fit, averaged while
  // its rows are read (PNGReducedReader), so it never takes the memory of its whole
  // picture; any other picture, and one that fits already, is read at its own size.
  // Never enlarges. nullptr for everything Open refuses (a JPEG up to
  // kLargestFitPixels aside, where its reduced decode is cheap) and for a box that is not
  // positive. With `held`, the decode's memory stays taken from DecodeBudget in it, for
  // the caller's further work on the large picture.
  static std::shared_ptr<Picture> OpenToFit(const FolderItem& file, int32_t width,
                                            int32_t height, MemoryBudget::Share* held = nullptr);

  // Larger files are not read as pictures, by the program nor by its helpers.
  static constexpr int64_t kLargestPictureFile = int64_t{1} << 30;

  // What a small picture read at once may take a pixel: its file (3 bytes a pixel for the
  // store's, up to 6 for 16-bit samples), its decode at up to 8 bytes and the copy at 4,
  // with room to spare; more is no small picture and waits its turn (OpenSmall).
  static constexpr int64_t kSmallPictureBytesPerPixel = 20;

  // A picture claiming more pixels is refused before its decoder runs: a few bytes of GIF
  // or PNG can claim gigabytes. 64 Mi pixels (8192 x 8192, a 600 dpi scan of a large page)
  // take 256 MiB at 32 bits.
  static constexpr int64_t kLargestWholePixels = int64_t{64} << 20;
  // Qt's GIF reader works far longer a pixel of its screen than the other readers (3.5 s of
  // a core for a GIF of 38 bytes whose screen is 65280 x 1028), and a GIF of more than
  // 4096 x 4096 pixels is next to unknown: a GIF claiming more is refused the same way.
  static constexpr int64_t kLargestGIFPixels = int64_t{16} << 20;

  // A JPEG read to fit a box may claim more pixels, up to this, where its decode at a
  // reduced scale takes no more memory than a picture of kLargestWholePixels: a baseline
  // file, whose reduced decode keeps only the small picture (a progressive one keeps the
  // coefficients of the whole image). Its decoder still walks every block, and a larger
  // header is more likely damage than a camera (256 million pixels, well above today's
  // largest sensors).
  static constexpr int64_t kLargestFitPixels = int64_t{1} << 28;

  // A decode estimated to need more is not started: a 16-bit picture at
  // kLargestWholePixels (768 MiB) still fits; a 1 KB progressive JPEG claiming
  // 16384 x 16384 (1.5 GiB of coefficients) does not.
  static constexpr int64_t kLargestDecodeMemory = int64_t{1} << 30;
  // A JPEG whose scans may walk more blocks than this together (each scan counted over
  // every block of the image, plus kScanOverheadBlocks for what a scan costs beyond its
  // blocks) is not decoded: about two seconds of libjpeg's work on this program's
  // machines. A photo of kLargestWholePixels in the usual ten scans walks some 30 million.
  static constexpr int64_t kMostScanBlocks = int64_t{200} << 20;
  static constexpr int64_t kScanOverheadBlocks = 64;

  // Every read holds the memory its header lets estimate (PictureHeader::DecodeMemory, the
  // file's bytes among it) from this one budget of the process while it runs, the bytes
  // from before they are read: the reads in flight together stay within it, however many
  // threads read pictures, and one that needs more waits and runs alone. Only the window's
  // thread and OpenSmall's small pictures take theirs at once, beyond it if need be.
  static MemoryBudget& DecodeBudget();
  // Whether the caller runs on the window's thread, whose reads take their memory from
  // DecodeBudget at once: a click during a load of large pictures must not wait for them.
  static bool OnWindowThread();

private:
  // SaveInStore, or SaveInStoreOver with `read`.
  bool saveInStore(const PrivateFolder& folder, const std::string& name,
                   const std::optional<FolderItem::ContentStamp>& read, WriteFault* fault) const;
  // Binary PPM: a short text header, then the raw samples, which is quick to write and read.
  void writeStoreFormat(BinaryStream& stream) const;

  QImage mImage;
  int32_t mTransparent = kOpaque;
};

// A new picture whose pixels the caller writes in place, for a reader that decodes an image
// straight into it instead of into a copy of its own. `fill` is handed every pixel as a
// 32-bit value 0xFFRRGGBB (opaque, then red, green and blue from the high byte down), rows
// from the top, left to right, nothing between rows, their content undefined until it
// writes them; it answers whether it wrote them all. nullptr for a size that is not
// positive, above Picture::kLargestWholePixels or not to be had, and when fill answers false.
std::shared_ptr<Picture> NewPictureFilledBy(int32_t width, int32_t height,
                                            const std::function<bool(std::span<uint32_t> pixels)>& fill);

// A new opaque white picture; nullptr for a size that is not positive or too large to hold.
// The pictures of this framework are always 32-bit; the depth callers name is not looked at.
std::shared_ptr<Picture> NewPicture(int32_t width, int32_t height, int32_t depth = 32);

}  // namespace fw
