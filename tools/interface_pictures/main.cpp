#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "Pictures.h"

// Draws the program's interface pictures into a folder (the project's resources/ when
// run through the build's regenerate_interface_pictures target). The pictures are made
// once and committed; the program itself never draws them.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  // Text needs a font database, which needs an application, which needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);

  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }

  std::vector<InterfacePicture> pictures = PagePictures();
  for (auto* group : {ToolbarPictures, EditingPictures}) {
    for (InterfacePicture& picture : group()) pictures.push_back(std::move(picture));
  }

  int failures = 0;
  for (const InterfacePicture& picture : pictures) {
    // Opaque pixels only: the program would lay any transparency over white anyway.
    const QImage image = picture.draw().convertToFormat(QImage::Format_RGB32);
    const QString path = folder.filePath(picture.fileName);
    const QByteArray format = QFileInfo(picture.fileName).suffix().toUpper().toLatin1();
    if (!image.save(path, format.constData())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      ++failures;
    }
  }
  std::printf("%d interface pictures written to %s\n", int(pictures.size()) - failures,
              qPrintable(folder.absolutePath()));
  return failures == 0 ? 0 : 1;
}
