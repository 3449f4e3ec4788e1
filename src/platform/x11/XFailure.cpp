#include "platform/x11/XFailure.h"

#include <xcb/xproto.h>

WindowBackend::Outcome XFailure::Of(const xcb_generic_error_t* error) {
  if (error == nullptr) return WindowBackend::Outcome::kGone;
  switch (error->error_code) {
    case XCB_WINDOW:
    case XCB_DRAWABLE:
      return WindowBackend::Outcome::kGone;
    default:
      return WindowBackend::Outcome::kInvalid;
  }
}
