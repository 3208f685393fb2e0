#pragma once

#include <filesystem>
#include <string>

#include "framework/core/RuntimeException.h"
#include "framework/core/WriteFault.h"

namespace fw {

// A folder the program keeps for itself alone that it cannot have, and the cause, as the
// system gave it: so that the user is told what is really there.
class FolderRefused : public RuntimeException {
public:
  enum class Cause {
    // It could not be made, or not opened to be looked at: Fault says why.
    NotMade,
    // It could not be closed to other users: Fault says why.
    NotPrivate,
    OtherUsers,
    ALink,
    NotAFolder,
    // A folder of the user's that is not the one the program made and held (one that took
    // its place while the program ran).
    Replaced,
  };

  FolderRefused(std::filesystem::path folder, Cause cause, int errorNumber = 0)
      : RuntimeException("The private folder " + folder.string() + " " + said(cause), errorNumber),
        mFolder(std::move(folder)),
        mCause(cause) {}

  const std::filesystem::path& Folder() const { return mFolder; }
  Cause Why() const { return mCause; }
  WriteFault Fault() const { return WriteFaultOf(ErrorNumber()); }

private:
  static std::string said(Cause cause) {
    switch (cause) {
      case Cause::NotMade:
        return "cannot be made";
      case Cause::NotPrivate:
        return "cannot be made private";
      case Cause::OtherUsers:
        return "belongs to another user";
      case Cause::ALink:
        return "is a link";
      case Cause::NotAFolder:
        return "is not a folder";
      case Cause::Replaced:
        return "is another folder than the one made";
    }
    return {};
  }

  std::filesystem::path mFolder;
  Cause mCause;
};

}  // namespace fw
