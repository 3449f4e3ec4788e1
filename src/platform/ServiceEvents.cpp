#include "platform/ServiceEvents.h"

#include "platform/WindowBackend.h"

int ServiceEvents::Descriptor() {
  return WindowBackend::Current().EventDescriptor();
}

bool ServiceEvents::Read() {
  return WindowBackend::Current().ReadEvents();
}
