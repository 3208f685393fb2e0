#include "framework/core/WriteFault.h"

#include <cerrno>

namespace fw {

WriteFault WriteFaultOf(int errorNumber) {
  switch (errorNumber) {
    case 0:
      return WriteFault::None;
    case ENOSPC:
      return WriteFault::NoSpace;
    case EDQUOT:
      return WriteFault::OverQuota;
    case EROFS:
      return WriteFault::ReadOnly;
    case EACCES:
    case EPERM:
      return WriteFault::NoPermission;
    default:
      return WriteFault::Other;
  }
}

}  // namespace fw
