#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

// An X display of the test's own, beside the one the test runs on: an Xvfb, with no window
// manager, that the test can kill under the programs on it as a crashed server or a
// session's end goes. Killed with the test where it still runs.
class OwnDisplay {
public:
  OwnDisplay();
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  // Whether it accepts connections; its name as DISPLAY gives it (":N").
  bool Ready() const { return !mName.empty(); }
  const std::string& Name() const { return mName; }
  // An environment whose programs show on this display.
  QProcessEnvironment Environment() const;
  // Killed outright, and reaped.
  void Kill();

private:
  QProcess mServer;
  std::string mName;
};
