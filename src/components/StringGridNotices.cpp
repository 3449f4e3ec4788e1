#include "components/StringGridNotices.h"

namespace {
StringGridNotices* listener = nullptr;
}  // namespace

StringGridNotices* StringGridNotices::Listener() {
  return listener;
}

void StringGridNotices::Listen(StringGridNotices* newListener) {
  listener = newListener;
}
