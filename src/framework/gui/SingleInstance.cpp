#include "framework/gui/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>

#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"

namespace fw {

namespace {

const char* const kLockName = "instance.lock";
const char* const kSocketName = "instance.socket";
// How long a later start waits for the running copy to take its call.
constexpr int kCallMilliseconds = 2000;

// The private folder the lock lives in; empty when the services cannot name one.
std::filesystem::path privateFolder() {
  try {
    return SystemServices::Current().TemporaryFolder();
  } catch (const RuntimeException&) {
    return {};
  }
}

QString socketPath(const std::filesystem::path& folder) {
  return QFile::decodeName((folder / kSocketName).c_str());
}

}  // namespace

SingleInstance::~SingleInstance() {
  mServer.reset();
  if (mLock >= 0) ::close(mLock);
}

std::unique_ptr<SingleInstance> SingleInstance::Claim() {
  std::unique_ptr<SingleInstance> instance(new SingleInstance());
  const std::filesystem::path folder = privateFolder();
  if (folder.empty()) return instance;
  const std::filesystem::path lock = folder / kLockName;
  instance->mLock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (instance->mLock < 0) return instance;
  // flock, not a lock by process: the kernel drops it with the last descriptor, also when
  // the holder is killed, and a second descriptor of the same process is refused as well.
  if (::flock(instance->mLock, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return nullptr;
    return instance;
  }
  instance->listen(folder);
  return instance;
}

void SingleInstance::listen(const std::filesystem::path& folder) {
  mServer = std::make_unique<QLocalServer>();
  mServer->setSocketOptions(QLocalServer::UserAccessOption);
  // The lock is ours, so a socket file left there is one a gone holder left behind.
  const QString path = socketPath(folder);
  QLocalServer::removeServer(path);
  if (!mServer->listen(path)) return;
  QObject::connect(mServer.get(), &QLocalServer::newConnection, [this] {
    while (QLocalSocket* caller = mServer->nextPendingConnection()) {
      caller->disconnectFromServer();
      caller->deleteLater();
      if (FrontRequested) FrontRequested();
    }
  });
}

bool SingleInstance::CallRunning() {
  const std::filesystem::path folder = privateFolder();
  if (folder.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath(folder));
  const bool reached = socket.waitForConnected(kCallMilliseconds);
  socket.abort();
  return reached;
}

}  // namespace fw
