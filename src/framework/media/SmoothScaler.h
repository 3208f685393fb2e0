#pragma once

#include <QImage>
#include <QSize>

namespace fw {

// Qt's smooth scaling of an image, with the same pixels as QImage::scaled(size,
// Qt::IgnoreAspectRatio, Qt::SmoothTransformation). A 32-bit opaque image that shrinks in
// both directions, the fitting of every page picture, is averaged here on the calling
// thread, and one that grows in both, the fitting of the output's pictures, is interpolated
// here: Qt hands such an image to its thread pool in pieces and waits for them, which
// costs more than the averaging itself when many small pictures are made one after another,
// and waits for ever where the pool cannot start a thread (the address space spent).
class SmoothScaler {
public:
  static QImage Scaled(const QImage& image, QSize size);
};

}  // namespace fw
