#include "framework/gui/DesktopServices.h"

#include <sys/stat.h>

#include <cerrno>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "framework/gui/FileType.h"

namespace fw {

namespace {

QString toQt(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::filesystem::path fromQt(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Qt 6.4 makes the Trash folders only when the data folder itself is there; without it,
// moveToTrash answers success and leaves the item in "files" under the working folder. So the
// Trash is made here first, private to the user as the freedesktop Trash asks.
bool makeUserTrash() {
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) return false;
  const std::filesystem::path trash = fromQt(dataHome) / "Trash";
  for (const std::filesystem::path& folder : {trash, trash / "files", trash / "info"}) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool guiApplicationRuns() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

}  // namespace

DesktopServices& DesktopServices::Current() {
  if (auto* desktop = dynamic_cast<DesktopServices*>(&SystemServices::Current())) return *desktop;
  auto real = std::make_unique<DesktopServices>();
  DesktopServices& installed = *real;
  SystemServices::Install(std::move(real));
  return installed;
}

int32_t DesktopServices::MainScreenWidth() {
  const QScreen* screen = guiApplicationRuns() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->geometry().width() : 0;
}

ScreenPoint DesktopServices::MousePosition() {
  if (!guiApplicationRuns()) return {};
  const QPoint position = QCursor::pos();
  return {position.x(), position.y()};
}

bool DesktopServices::MoveToTrash(const FolderItem& item) {
  if (!item.Exists() || !makeUserTrash()) return false;
  return QFile::moveToTrash(toQt(item.AbsolutePath()));
}

std::unique_ptr<QFileDialog> DesktopServices::NewSaveFileDialog(const std::string& proposedName,
                                                                const std::string& fileTypeName) {
  auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow());
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (auto type = FileType::Find(fileTypeName)) {
    QStringList patterns;
    for (const std::string& extension : type->ExtensionList())
      patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    if (!patterns.isEmpty()) {
      dialog->setNameFilter(QString::fromStdString(type->Name) + QStringLiteral(" (") +
                            patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
      dialog->setDefaultSuffix(QString::fromStdString(type->ExtensionList().front()));
    }
  }
  dialog->selectFile(QString::fromUtf8(proposedName));
  return dialog;
}

std::shared_ptr<FolderItem> DesktopServices::SaveFileDialog(const std::string& proposedName,
                                                            const std::string& fileTypeName) {
  auto dialog = NewSaveFileDialog(proposedName, fileTypeName);
  if (dialog->exec() != QDialog::Accepted) return nullptr;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return nullptr;
  return std::make_shared<FolderItem>(fromQt(chosen.front()));
}

bool DesktopServices::PrintDialog(QPrinter& printer) {
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

void DesktopServices::MessageBox(const std::string& text) {
  QMessageBox box(QApplication::activeWindow());
  // The text is shown as written, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromUtf8(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

bool DesktopServices::ShowURL(const std::string& address) {
  return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromUtf8(address)));
}

void DesktopServices::Quit(int32_t code) { QCoreApplication::exit(code); }

void Quit(int32_t code) { DesktopServices::Current().Quit(code); }

}  // namespace fw
