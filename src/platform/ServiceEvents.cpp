/*
 * Lets an event loop wait on the shared X connection and drain it when it becomes readable.
 */
#include "platform/ServiceEvents.h"

#include "platform/WindowBackend.h"
#include "platform/XConnection.h"

int ServiceEvents::Descriptor() {
  // Another desktop's backend reads its own connection.
  if (WindowBackend::Selected() != nullptr) return -1;
  const XConnection* x = XConnection::Instance();
  return x != nullptr && !x->Broken() ? xcb_get_file_descriptor(x->Get()) : -1;
}

bool ServiceEvents::Read() {
  const XConnection* x = XConnection::Instance();
  if (x == nullptr || x->Broken()) return false;
  x->DrainEvents();
  // Asked again because draining may be what discovers the break.
  return !x->Broken();
}
