/*
 * Keeps one error code per thread, starting at ERROR_SUCCESS.
 */
#include "platform/linux/LastError.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD LastError::Get() {
  return lastError;
}

void LastError::Set(DWORD code) {
  lastError = code;
}
