#include "framework/gui/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"

namespace fw {

namespace {

const char* const kLockName = "instance.lock";
const char* const kSocketName = "instance.socket";
// How long a later start waits for the running copy to answer its call.
constexpr int kCallMilliseconds = 2000;
// More than any reason the running copy writes.
constexpr size_t kMostReasonBytes = 4096;

// The private folder the lock lives in; empty when the services cannot name one.
std::filesystem::path privateFolder() {
  try {
    return SystemServices::Current().TemporaryFolder();
  } catch (const RuntimeException&) {
    return {};
  }
}

// The private folder, opened as the services made it (not through a link); none when they
// name none or it cannot be opened.
UniqueDescriptor openPrivateFolder(std::filesystem::path& folder) {
  folder = privateFolder();
  if (folder.empty()) return {};
  return UniqueDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The socket's path through the open folder: short whatever the folder's own path, and the
// very folder that was opened, whatever was renamed meanwhile. The folder's own path where
// the system shows no descriptors.
std::string socketPath(const UniqueDescriptor& open, const std::filesystem::path& folder) {
  const std::string throughDescriptor = "/proc/self/fd/" + std::to_string(open.Get());
  if (::access(throughDescriptor.c_str(), X_OK) == 0) return throughDescriptor + "/" + kSocketName;
  return (folder / kSocketName).string();
}

// The running copy this process holds, for LetGo.
std::mutex gHeldGuard;
SingleInstance* gHeld = nullptr;

}  // namespace

SingleInstance::~SingleInstance() {
  {
    std::lock_guard guard(gHeldGuard);
    if (gHeld == this) gHeld = nullptr;
  }
  mServer.reset();
}

std::unique_ptr<SingleInstance> SingleInstance::Claim() {
  std::unique_ptr<SingleInstance> instance(new SingleInstance());
  std::filesystem::path folder;
  instance->mFolder = openPrivateFolder(folder);
  if (!instance->mFolder.Valid()) return instance;
  instance->mLock = UniqueDescriptor(
      ::openat(instance->mFolder.Get(), kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!instance->mLock.Valid()) return instance;
  // flock, not a lock by process: the kernel drops it with the last descriptor, also when
  // the holder is killed, and a second descriptor of the same process is refused as well.
  if (::flock(instance->mLock.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return nullptr;
    return instance;
  }
  // What a gone holder wrote about its socket says nothing of this one.
  if (::ftruncate(instance->mLock.Get(), 0) == 0) instance->listen(folder);
  std::lock_guard guard(gHeldGuard);
  gHeld = instance.get();
  return instance;
}

void SingleInstance::LetGo() {
  std::unique_lock guard(gHeldGuard, std::try_to_lock);
  if (!guard.owns_lock() || gHeld == nullptr) return;
  if (gHeld->mServer != nullptr) ::unlinkat(gHeld->mFolder.Get(), kSocketName, 0);
  ::flock(gHeld->mLock.Get(), LOCK_UN);
  gHeld = nullptr;
}

void SingleInstance::listen(const std::filesystem::path& folder) {
  const std::string path = socketPath(mFolder, folder);
  // The socket's place as the user knows it, not the path through the open folder.
  const std::string where = (folder / kSocketName).string() + ": ";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    recordCannotListen(where + std::strerror(ENAMETOOLONG));
    return;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size());
  // The lock is ours, so a socket file left there is one a gone holder left behind.
  ::unlinkat(mFolder.Get(), kSocketName, 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const bool bound =
      listening >= 0 && ::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!bound || ::listen(listening, SOMAXCONN) != 0) {
    const int error = errno;
    if (bound) ::unlinkat(mFolder.Get(), kSocketName, 0);
    if (listening >= 0) ::close(listening);
    recordCannotListen(where + std::strerror(error));
    return;
  }
  // The server takes the socket over, and removes its file when it closes.
  mServer = std::make_unique<QLocalServer>();
  if (!mServer->listen(static_cast<qintptr>(listening))) {
    recordCannotListen(where + mServer->errorString().toStdString());
    mServer.reset();
    return;
  }
  QObject::connect(mServer.get(), &QLocalServer::newConnection, [this] {
    while (QLocalSocket* caller = mServer->nextPendingConnection()) {
      caller->disconnectFromServer();
      caller->deleteLater();
      if (FrontRequested) FrontRequested();
    }
  });
}

// A later start can then tell a copy that cannot be called from one that does not answer.
void SingleInstance::recordCannotListen(const std::string& why) {
  if (::pwrite(mLock.Get(), why.data(), why.size(), 0) != static_cast<ssize_t>(why.size()))
    static_cast<void>(::ftruncate(mLock.Get(), 0));
}

std::string SingleInstance::RunningCannotListen() {
  std::filesystem::path folder;
  const UniqueDescriptor open = openPrivateFolder(folder);
  if (!open.Valid()) return {};
  const UniqueDescriptor lock(::openat(open.Get(), kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!lock.Valid()) return {};
  std::string why(kMostReasonBytes, '\0');
  const ssize_t read = ::pread(lock.Get(), why.data(), why.size(), 0);
  why.resize(read > 0 ? static_cast<size_t>(read) : 0);
  return why;
}

bool SingleInstance::CallRunning() {
  std::filesystem::path folder;
  const UniqueDescriptor open = openPrivateFolder(folder);
  if (!open.Valid()) return false;
  // The running copy answers by closing the call once its event loop took it. The system
  // itself takes a call into the socket's queue, also where its holder is stopped, or is a
  // leftover that only kept a copy of the socket: taken alone, that is no answer. Events are
  // served meanwhile, as the caller may be the running copy's own thread.
  QLocalSocket socket;
  QEventLoop waiting;
  bool connected = false;
  bool answered = false;
  QObject::connect(&socket, &QLocalSocket::connected, &waiting, [&connected] { connected = true; });
  QObject::connect(&socket, &QLocalSocket::disconnected, &waiting, [&] {
    answered = connected;
    waiting.quit();
  });
  QObject::connect(&socket, &QLocalSocket::errorOccurred, &waiting, [&](QLocalSocket::LocalSocketError error) {
    if (error != QLocalSocket::PeerClosedError) waiting.quit();
  });
  QTimer::singleShot(kCallMilliseconds, &waiting, &QEventLoop::quit);
  socket.connectToServer(QFile::decodeName(socketPath(open, folder).c_str()));
  if (socket.state() != QLocalSocket::UnconnectedState) waiting.exec();
  // Our own hanging up is no answer.
  QObject::disconnect(&socket, nullptr, &waiting, nullptr);
  socket.abort();
  return answered;
}

}  // namespace fw
