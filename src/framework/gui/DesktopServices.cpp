#include "framework/gui/DesktopServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPrintDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QStyleHints>
#include <QUrl>

#include "framework/gui/FileType.h"
#include "framework/media/PictureHelpers.h"

namespace fw {

namespace {

QString toQt(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::filesystem::path fromQt(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Qt 6.4 makes the Trash folders only when the data folder itself is there; without it,
// moveToTrash answers success and leaves the item in "files" under the working folder. So the
// Trash is made here first, private to the user as the freedesktop Trash asks. Empty when it
// cannot be made.
std::filesystem::path makeUserTrash() {
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) return {};
  const std::filesystem::path trash = fromQt(dataHome) / "Trash";
  for (const std::filesystem::path& folder : {trash, trash / "files", trash / "info"}) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  }
  return trash;
}

// Whether the folder is inside the item or is the item: the Trash cannot go into itself.
bool holds(const std::filesystem::path& item, const std::filesystem::path& folder) {
  const std::filesystem::path normal = folder.lexically_normal();
  return std::mismatch(item.begin(), item.end(), normal.begin(), normal.end()).first == item.end();
}

bool onOneFileSystem(const std::filesystem::path& item, const std::filesystem::path& folder) {
  struct stat itemStatus {}, folderStatus {};
  return ::lstat(item.c_str(), &itemStatus) == 0 && ::stat(folder.c_str(), &folderStatus) == 0 &&
         itemStatus.st_dev == folderStatus.st_dev;
}

// The path as a .trashinfo file writes it: URI path escaping of its bytes.
std::string escapedPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char byte : path) {
    if (std::isalnum(byte) || std::strchr("/-._~", byte) != nullptr) {
      escaped += static_cast<char>(byte);
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

// Claims a name in the Trash by making its info file exclusively, as the freedesktop Trash
// asks of every program that trashes, and answers that name; empty when none can be had.
std::string claimTrashName(const std::filesystem::path& trash, const std::filesystem::path& item) {
  const std::string info = "[Trash Info]\nPath=" + escapedPath(item.string()) + "\nDeletionDate=" +
                           QDateTime::currentDateTime().toString(Qt::ISODate).toStdString() + "\n";
  const std::string name = item.filename().string();
  for (int number = 0; number < 10000; ++number) {
    char suffix[8] = "";
    if (number > 0) std::snprintf(suffix, sizeof suffix, "-%04d", number);
    const std::string candidate = name + suffix;
    const std::filesystem::path infoFile = trash / "info" / (candidate + ".trashinfo");
    int descriptor = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    const bool written =
        ::write(descriptor, info.data(), info.size()) == static_cast<ssize_t>(info.size());
    ::close(descriptor);
    std::error_code error;
    const auto taken = std::filesystem::symlink_status(trash / "files" / candidate, error);
    if (written && !std::filesystem::exists(taken)) return candidate;
    ::unlink(infoFile.c_str());
    if (!written) return {};
  }
  return {};
}

// An item on another file system cannot be renamed into the user's Trash, and Qt would take
// it to that file system's own Trash: for the temporary folder usually a tmpfs, emptied at
// logout and away from the Trash the user looks in. So it is copied in, then removed.
bool copyIntoTrash(const std::filesystem::path& trash, const std::filesystem::path& item) {
  const std::string name = claimTrashName(trash, item);
  if (name.empty()) return false;
  const std::filesystem::path copy = trash / "files" / name;
  std::error_code error;
  using Options = std::filesystem::copy_options;
  std::filesystem::copy(item, copy, Options::recursive | Options::copy_symlinks, error);
  if (error) {
    std::filesystem::remove_all(copy, error);
    ::unlink((trash / "info" / (name + ".trashinfo")).c_str());
    return false;
  }
  // Should the original resist removal, the copy in the Trash is kept: nothing is lost.
  return std::filesystem::remove_all(item, error) != static_cast<std::uintmax_t>(-1) && !error;
}

// A type named by its MIME type shows the name the desktop gives it, in the user's language
// ("PDF-Dokument" on a German desktop); any other name is shown as it is.
QString shownTypeName(const std::string& typeName) {
  const QMimeType mimeType = QMimeDatabase().mimeTypeForName(QString::fromStdString(typeName));
  if (mimeType.isValid() && !mimeType.comment().isEmpty()) return mimeType.comment();
  return QString::fromStdString(typeName);
}

// Where a save dialog opens: the user's documents folder, or the home folder where there is
// none; never the folder the program happened to be started from.
QString startFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
  return QDir::homePath();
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

int32_t DesktopServices::MainScreenLeft() {
  const QScreen* screen = guiApplicationRuns() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->geometry().x() : 0;
}

int32_t DesktopServices::MainScreenWidth() {
  const QScreen* screen = guiApplicationRuns() ? QGuiApplication::primaryScreen() : nullptr;
  return screen ? screen->geometry().width() : 0;
}

int32_t DesktopServices::DoubleClickInterval() {
  constexpr int32_t kQtDefault = 400;
  return guiApplicationRuns() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : kQtDefault;
}

ScreenPoint DesktopServices::MousePosition() {
  if (!guiApplicationRuns()) return {};
  const QPoint position = QCursor::pos();
  return {position.x(), position.y()};
}

bool DesktopServices::MoveToTrash(const FolderItem& item) {
  std::filesystem::path path = std::filesystem::path(item.AbsolutePath()).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  if (!item.Exists() || path == path.root_path()) return false;
  const std::filesystem::path trash = makeUserTrash();
  if (trash.empty() || holds(path, trash)) return false;
  if (!onOneFileSystem(path, trash / "files")) return copyIntoTrash(trash, path);
  return QFile::moveToTrash(toQt(path));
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
      dialog->setNameFilter(shownTypeName(type->Name) + QStringLiteral(" (") +
                            patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
      dialog->setDefaultSuffix(QString::fromStdString(type->ExtensionList().front()));
    }
  }
  dialog->setDirectory(startFolder());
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

void DesktopServices::Quit(int32_t code) {
  // Nothing still waiting for a picture helper (a load's last files, a store file decoded
  // apart) holds the program's end: every helper is ended now.
  PictureHelpers::EndAll();
  QCoreApplication::exit(code);
}

void Quit(int32_t code) { DesktopServices::Current().Quit(code); }

}  // namespace fw
