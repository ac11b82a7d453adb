#pragma once

#include <QByteArray>

// The picture that the recording's container shows: a Windows Metafile of
// the packaged file's icon with its label "Lerv6.wav".
QByteArray recordingPictureMetafile();
