#pragma once
// Opening a file or address with the desktop's default program, without waiting.
#include <QString>

// An executable file is started detached from its own folder; any other file, a web
// address or a "mailto:" address goes to the desktop's default program. Returns false
// when nothing could be started.
bool ShellOpen(const QString& fileOrUrl);
