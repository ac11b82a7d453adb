#pragma once

#include <QString>

// A modal message with the given text, one OK button (the default), no icon,
// and the application's title as caption, at least as wide as the caption
// needs. Returns when dismissed.
void ShowMessage(const QString &text);
