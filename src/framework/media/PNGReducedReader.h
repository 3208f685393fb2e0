#pragma once

#include <QImage>
#include <cstdint>
#include <string_view>

#include "framework/media/PictureHeader.h"

namespace fw {

// Reads a large PNG row by row at a whole fraction of its size: every factor x factor
// pixels are averaged into one as the rows arrive, so only a few rows and the small
// picture are ever held, never the whole decoded image (125 MB for 5600 x 5600). The
// colours are those of Qt's reader laid over white: every colour type and bit depth,
// palette and single-colour transparency included.
class PNGReducedReader {
public:
  // Whether the file can be read this way: a well-formed image header, rows stored in
  // order (not interlaced), and no EXIF chunk, whose orientation Qt's reader may apply.
  static bool Suits(std::string_view bytes);

  // The largest factor whose whole boxes of factor x factor pixels still cover `fit` in
  // both directions; 1 where the picture is smaller than twice the fit.
  static int32_t Factor(PictureHeader::Size declared, PictureHeader::Size fit);

  // The size the picture is read at with `factor`: its sides divided, rounded up (the
  // boxes at the right and bottom edges average the pixels they hold).
  static PictureHeader::Size ReducedSize(PictureHeader::Size declared, int32_t factor);

  // The picture reduced by `factor` (at least 1), opaque, as Format_RGB32; a null image
  // when the file is broken or cut short anywhere before its last row.
  static QImage Read(std::string_view bytes, int32_t factor);
};

}  // namespace fw
