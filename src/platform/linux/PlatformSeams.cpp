/*
 * Holds one shared set of hooks, which Reset overwrites in place.
 */
#include "platform/linux/PlatformSeams.h"

PlatformSeams& PlatformSeams::Get() {
  static PlatformSeams seams;
  return seams;
}

void PlatformSeams::Reset() {
  Get() = PlatformSeams{};
}
