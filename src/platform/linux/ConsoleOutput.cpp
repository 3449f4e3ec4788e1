#include "platform/ConsoleOutput.h"

// Standard output and error are the caller's already.
void ConsoleOutput::Attach() {}
