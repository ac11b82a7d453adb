#pragma once

#include <QByteArray>

// The recording's picture, as the presentation stream stores it: a Windows
// Metafile without placeable header, 3,628 bytes, logical space 57 x 50.
// It draws the sound-file icon (AND mask, then XOR colour image) at x 13,
// y 0 and the label "Lerv6.wav" centred on x 29 with its top at y 33.
QByteArray recordingPictureMetafile();
