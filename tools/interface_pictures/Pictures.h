#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <vector>

// One file of the program's resource folder and how it is drawn. The file's extension
// decides the format it is written in.
struct InterfacePicture {
  QString fileName;
  std::function<QImage()> draw;
};

// The backdrop of every window, and the empty page with its illustration.
std::vector<InterfacePicture> PagePictures();
// The main window's toolbar: close lights, title, link strip and the four button icons.
std::vector<InterfacePicture> ToolbarPictures();
// The tool, colour and crop windows.
std::vector<InterfacePicture> EditingPictures();
