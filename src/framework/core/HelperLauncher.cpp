/*
 * Callers on any thread queue a request and block until the launcher's one thread marks it done.
 * Requests live on the callers' stacks, and the queue holds only pointers to them. One mutex and
 * condition variable guard the queue and every result.
 */
#include "framework/core/HelperLauncher.h"

namespace fw {

HelperLauncher::HelperLauncher() : mThread([this](std::stop_token stop) { run(stop); }) {}

HelperLauncher::~HelperLauncher() {
  mThread.request_stop();
  mChanged.notify_all();
}

std::unique_ptr<HelperProcess> HelperLauncher::Start(const std::filesystem::path& executable,
                                                     std::vector<std::string> arguments) {
  Request request{executable, std::move(arguments), nullptr, false};
  std::unique_lock lock(mMutex);
  // Requests queued after stop might never be served.
  if (mThread.get_stop_token().stop_requested()) return nullptr;
  mWaiting.push_back(&request);
  mChanged.notify_all();
  // `request` lies on this stack; waiting for done means run no longer touches it.
  mChanged.wait(lock, [&] { return request.done; });
  return std::move(request.helper);
}

void HelperLauncher::run(std::stop_token stop) {
  std::unique_lock lock(mMutex);
  for (;;) {
    // Once stop is requested the wait no longer blocks, so queued requests are still served until
    // the queue empties.
    mChanged.wait(lock, stop, [&] { return !mWaiting.empty(); });
    if (mWaiting.empty()) break;
    Request& request = *mWaiting.front();
    mWaiting.pop_front();
    lock.unlock();
    auto helper = HelperProcess::Start(request.executable, request.arguments);
    lock.lock();
    request.helper = std::move(helper);
    request.done = true;
    mChanged.notify_all();
  }
  // Whoever still waits gets no helper.
  for (Request* request : mWaiting) request->done = true;
  mWaiting.clear();
  mChanged.notify_all();
}

}  // namespace fw
