/*
 * Closes the held descriptor once; afterwards -1 marks it as holding none.
 */
#include "framework/core/UniqueDescriptor.h"

#include <unistd.h>

namespace fw {

void UniqueDescriptor::Reset() {
  if (mDescriptor >= 0) ::close(mDescriptor);
  // A later Reset, or the destructor after it, then closes nothing.
  mDescriptor = -1;
}

}  // namespace fw
