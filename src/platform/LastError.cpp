/*
 * Keeps one error code per thread and maps failed X requests to such codes.
 */
#include "platform/LastError.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace {
// Each thread starts with ERROR_SUCCESS and never sees a code set by another.
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD LastError::Get() {
  return lastError;
}

void LastError::Set(DWORD code) {
  lastError = code;
}

void LastError::RecordFailure(const xcb_generic_error_t* error) {
  if (error == nullptr) {
    Set(ERROR_INVALID_WINDOW_HANDLE);
    return;
  }
  switch (error->error_code) {
    case XCB_WINDOW:
    case XCB_DRAWABLE:
      Set(ERROR_INVALID_WINDOW_HANDLE);
      return;
    default:
      Set(ERROR_INVALID_PARAMETER);
      return;
  }
}
