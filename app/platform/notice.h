#pragma once

#include <QString>

// A modal notice of the desktop's playback service, not one of the program's
// own messages: a warning icon, one OK button (the default) and the caption
// "<application title> – Wiedergabe". Returns when dismissed.
void ShowPlaybackNotice(const QString &text);
