// Signs update archives for publishing:
//   vantorel-sign keygen <private-key-file>       prints the public key for the build setting
//   vantorel-sign sign <private-key-file> <version> <archive>
//                                                  writes <archive>.sig for that version
//   vantorel-sign key                              the public key this build checks with
#include "update/Signature.h"

#include "Func.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 2 && args[0] == QLatin1String("keygen")) {
            std::printf("%s\n", qPrintable(MakeReleaseKey(args[1])));
            return 0;
        }
        if (args.size() == 4 && args[0] == QLatin1String("sign")) {
            std::printf("%s\n", qPrintable(SignReleaseArchive(args[1], args[2], args[3])));
            return 0;
        }
        if (args.size() == 1 && args[0] == QLatin1String("key")) {
            const QByteArray key = UpdatePublicKey();
            std::printf("%s\n", key.isEmpty() ? "none: this build refuses every update" : key.toHex().constData());
            return 0;
        }
        std::fprintf(stderr, "usage: vantorel-sign keygen <private-key-file>\n"
                             "       vantorel-sign sign <private-key-file> <version> <archive>\n"
                             "       vantorel-sign key\n");
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vantorel-sign: %s\n", e.what());
        return 1;
    }
}
