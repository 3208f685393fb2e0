#include "desktop/OwnDisplay.h"

#include <QByteArray>

namespace {

// Against a hang only: a busy machine's Xvfb is ready within a few seconds.
constexpr int kReadyMilliseconds = 20000;

}  // namespace

// Xvfb takes a free display itself and writes its number once it accepts connections.
OwnDisplay::OwnDisplay() {
  mServer.setStandardInputFile(QProcess::nullDevice());
  mServer.setStandardErrorFile(QProcess::nullDevice());
  mServer.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  QByteArray number;
  while (!number.endsWith('\n') && mServer.waitForReadyRead(kReadyMilliseconds)) number += mServer.readAll();
  if (number.endsWith('\n')) mName = ":" + number.trimmed().toStdString();
}

OwnDisplay::~OwnDisplay() { Kill(); }

QProcessEnvironment OwnDisplay::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(mName));
  // Its screen is in no file.
  environment.remove(QStringLiteral("BILDSEITE_SCREEN_FILE"));
  return environment;
}

void OwnDisplay::Kill() {
  if (mServer.state() == QProcess::NotRunning) return;
  mServer.kill();
  mServer.waitForFinished(kReadyMilliseconds);
}
