#include "framework/gui/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>

#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"

namespace fw {

namespace {

const char* const kLockName = "instance.lock";
const char* const kSocketName = "instance.socket";
// How long a later start waits for the running copy to answer its call.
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
  socket.connectToServer(socketPath(folder));
  if (socket.state() != QLocalSocket::UnconnectedState) waiting.exec();
  // Our own hanging up is no answer.
  QObject::disconnect(&socket, nullptr, &waiting, nullptr);
  socket.abort();
  return answered;
}

}  // namespace fw
