#include "update/Signature.h"

#include "Func.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString &file, const QByteArray &data)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

TEST(UpdateSignature, OnlyTheRightKeyOverTheUnchangedArchiveVerifies)
{
    QTemporaryDir dir;
    const Ed25519KeyPair release = GenerateEd25519KeyPair(), other = GenerateEd25519KeyPair();
    QByteArray archive(300000, '\0');
    for (int i = 0; i < archive.size(); ++i)
        archive[i] = char(i * 7 + i / 251);
    const QString a = dir.filePath("update1.17.7z"), s = a + ".sig";
    Write(a, archive);
    const QByteArray good = Ed25519Sign(release.privateKey, archive);
    ASSERT_EQ(good.size(), 64);

    Write(s, good);
    EXPECT_EQ(CheckFileSignature(a, s, release.publicKey), "");

    struct Case {
        const char *what;
        QByteArray archive, signature, key;
        bool removeSignature;
        const char *says;
    };
    QByteArray tampered = archive;
    tampered[150000] = char(tampered[150000] ^ 1);
    const Case cases[] = {
        {"tampered archive", tampered, good, release.publicKey, false, "подпись не совпадает"},
        {"another key's signature", archive, Ed25519Sign(other.privateKey, archive), release.publicKey, false, "подпись не совпадает"},
        {"short signature", archive, good.left(63), release.publicKey, false, "подпись повреждена"},
        {"longer signature", archive, good + "x", release.publicKey, false, "подпись повреждена"},
        {"no signature file", archive, good, release.publicKey, true, "нет подписи"},
        {"no key built in", archive, good, QByteArray(), false, "не встроен ключ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Write(a, c.archive);
        Write(s, c.signature);
        if (c.removeSignature)
            QFile::remove(s);
        const QString why = CheckFileSignature(a, s, c.key);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    }
    EXPECT_THROW(Ed25519Sign("short", archive), EVantorel);
}

} // namespace

namespace {

TEST(UpdateSignature, TheReleaseCommandsKeyAndSignatureVerify)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("release.key"), a = dir.filePath("update1.17.7z");
    Write(a, QByteArray("7z archive bytes"));
    const QByteArray pub = QByteArray::fromHex(MakeReleaseKey(keyFile).toLatin1());
    EXPECT_EQ(QFile(keyFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_THROW(MakeReleaseKey(keyFile), EVantorel); // an existing key is never replaced
    EXPECT_EQ(SignReleaseArchive(keyFile, a), a + ".sig");
    EXPECT_EQ(CheckFileSignature(a, a + ".sig", pub), "");
    Write(keyFile, "not a key\n");
    EXPECT_THROW(SignReleaseArchive(keyFile, a), EVantorel);
}

} // namespace
