#pragma once
// Owning pointers for what xcb hands out with malloc: replies, errors and events.

#include <cstdlib>
#include <memory>

struct XFree {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using XReply = std::unique_ptr<T, XFree>;
