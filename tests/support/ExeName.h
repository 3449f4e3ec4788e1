#pragma once
// The program's walk to a window owner's name: a snapshot naming the process, ids compared until
// the match, its name read.

#include <QByteArray>

#include "platform/WinApi.h"

// "no match" when the walk does not find the process.
QByteArray ExeNameOf(DWORD pid);
