// The demo backup folder: a few channels, a few minutes, with sound, as the README plays it.
#pragma once

#include "BackupFolderWriter.h"

class RecDemo
{
public:
    // Four channels recorded on 2024-05-20 from 10:00:00 for three minutes and from 11:10:00 for
    // two, in files of one minute: three of H.264 with A-law, mu-law and ADPCM sound, one of HEVC
    // without sound.
    static FolderPlan plan(const QString& root);
};
