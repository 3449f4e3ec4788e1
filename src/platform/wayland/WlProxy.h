#pragma once
// An owner for a client object of the Wayland connection: each object goes with the request
// that ends it on the compositor's side, or only on the client's side where its interface has
// no such request. (The generated destroy functions are inline, so the deleter is a pointer.)

#include <memory>

template <typename T>
using WlPtr = std::unique_ptr<T, void (*)(T*)>;

template <typename T>
WlPtr<T> WlOwn(T* object, void (*destroy)(T*)) {
  return WlPtr<T>(object, destroy);
}
