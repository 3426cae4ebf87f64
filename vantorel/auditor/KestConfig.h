#pragma once
// KestInfo.cfg, the configuration file beside each auditor build.
#include <QString>

// The auditor code of a platform: its code, "2600" for Atari 2600.
QString KestCode(int platform);
// <appDir>UTILS/KestTools/Kest<code>/KestInfo.cfg
QString KestInfoFileName(const QString &appDir, int platform);

// The known-image list the auditor reads instead of its compiled-in one: the value of the
// last "DatFile=" line (as the auditor reads it), empty when there is none.
QString ReadDatFile(const QString &cfgFile);
// Sets that value to datFile: every "DatFile=" line gets it, or one line is appended; every
// other byte of the file stays as it was. The file is replaced whole (temporary file, rename).
// Raises EVantorel when the file is missing, when datFile cannot be one line the auditor
// reads whole, or when the write fails (the old file then stays).
void WriteDatFile(const QString &cfgFile, const QString &datFile);
