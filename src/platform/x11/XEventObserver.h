#pragma once
// Whatever wants to see the events a connection takes in without being asked for them, such as
// the destroy notifications of windows it watches. The connection knows only this interface.

#include <xcb/xcb.h>

class XEventObserver {
 public:
  virtual void Note(const xcb_generic_event_t& event) = 0;

 protected:
  ~XEventObserver() = default;
};
