/*
 * Maps a system error number to the few write faults a user can act on, and gives each of them a
 * sentence for the user. EACCES and EPERM both count as missing permission, and every other
 * non-zero number becomes Other. For Other, as for None, WriteCause answers an empty string.
 */
#include "framework/core/WriteFault.h"

#include <cerrno>
#include <string>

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

std::string WriteCause(WriteFault fault) {
  switch (fault) {
    case WriteFault::NoSpace:
      return "Es ist kein Platz mehr frei.";
    case WriteFault::OverQuota:
      return "Das Speicherkontingent ist erschöpft.";
    case WriteFault::ReadOnly:
      return "Das Dateisystem ist schreibgeschützt.";
    case WriteFault::NoPermission:
      return "Die Berechtigung fehlt.";
    case WriteFault::None:
    case WriteFault::Other:
      break;
  }
  return {};
}

}  // namespace fw
