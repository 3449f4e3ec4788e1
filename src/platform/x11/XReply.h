#pragma once
// What xcb hands out with malloc (replies, errors, events) owned by a smart pointer, and a reply
// read together with the error the server may have sent instead of it.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

struct XFree {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using XOwned = std::unique_ptr<T, XFree>;

template <typename T>
class XReply {
 public:
  XReply() = default;
  // Waits for the reply behind cookie, as receive (an xcb_..._reply function) does.
  template <typename Cookie>
  XReply(T* (*receive)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
         xcb_connection_t* connection, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    reply_.reset(receive(connection, cookie, &error));
    error_.reset(error);
  }

  explicit operator bool() const { return reply_ != nullptr; }
  const T* operator->() const { return reply_.get(); }
  const T* get() const { return reply_.get(); }
  // The error that came instead of the reply. Neither a reply nor an error means the connection
  // has failed.
  const xcb_generic_error_t* Error() const { return error_.get(); }

 private:
  XOwned<T> reply_;
  XOwned<xcb_generic_error_t> error_;
};
