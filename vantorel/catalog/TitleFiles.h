#pragma once
// Every file of every title of a platform, as far as the catalog knows its checksum.
#include <QString>
#include <atomic>
#include <optional>
#include <vector>

struct TTitleFile {
    QString name;                // path inside the title ('/' separated): archive member or file under its folder
    qint64 size = -1;
    std::optional<quint32> crc;  // none: unknown (the archive stores none, or it could not be read)
};

struct TTitleFiles {
    qint64 id = 0;               // games_7z.id
    QString name;                // the title's name as the catalog holds it
    bool packed = true;          // a 7z archive under ROMs7z/<CODE>/; false: unpacked under ROMs/<CODE>/
    std::vector<TTitleFile> files;
};

// All titles of a platform with their files. Unpacked titles' files are hashed here (CRC-32) unless
// the cache holds the same size and modification time; `stop` is looked at between files.
// appDir: the program folder (ends with '/'). Raises EVantorel on a catalog error.
std::vector<TTitleFiles> PlatformTitleFiles(int platform, const QString &appDir,
                                            const std::atomic_bool *stop = nullptr);
