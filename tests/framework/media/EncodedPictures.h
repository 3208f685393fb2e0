#pragma once

#include <QImage>
#include <filesystem>
#include <string>

// Picture files made in the test: a picture encoded by Qt's writers, and bytes put on disk.
namespace encodedpictures {

// The picture in the given format ("png", "jpeg", ...), at Qt's default quality unless one
// is given; a failed encoding fails the test.
std::string Encoded(const QImage& image, const char* format, int quality = -1);

// A picture of distinct neighbours and varying alpha, in the given layout, so that no
// encoder makes it trivially small.
QImage Patterned(int width, int height, QImage::Format format);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace encodedpictures
