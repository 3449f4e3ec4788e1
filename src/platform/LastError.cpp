#include "platform/LastError.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

DWORD LastError::Get() {
  return lastError;
}

void LastError::Set(DWORD code) {
  lastError = code;
}

void LastError::SetFromX(const xcb_generic_error_t& error) {
  Set(FromXErrorCode(error.error_code));
}

DWORD LastError::FromXErrorCode(int errorCode) {
  switch (errorCode) {
    case XCB_WINDOW:
    case XCB_DRAWABLE:
      return ERROR_INVALID_WINDOW_HANDLE;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}
