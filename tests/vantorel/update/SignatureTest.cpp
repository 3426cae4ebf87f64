/*
 * Tests the update signature module end to end. A fresh Ed25519 key pair signs the message that
 * UpdateSignedMessage builds from a version and the archive file, and CheckFileSignature must
 * return an empty string only when the archive is unchanged, the public key matches and the same
 * version is offered. Every other combination must return a reason containing an expected Russian
 * phrase. A second test drives the release commands: MakeReleaseKey writes a key file and returns
 * the public key in hex, SignReleaseArchive writes the .sig beside the archive, and both throw
 * EVantorel on misuse.
 */
#include "update/Signature.h"

#include "Func.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The ASSERT macros in a void helper return only from Write, not from the calling test, so a
// failed write is recorded but the test goes on with whatever the file holds.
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
    // Fills the archive with a varied pattern rather than the zeros it was created with, so a
    // single flipped bit at offset 150000 gives different content.
    for (int i = 0; i < archive.size(); ++i)
        archive[i] = char(i * 7 + i / 251);
    const QString a = dir.filePath("update1.17.7z"), s = a + ".sig";
    Write(a, archive);
    const QByteArray good = Ed25519Sign(release.privateKey, UpdateSignedMessage("1.17", a));
    // An Ed25519 signature is 64 bytes, and the short and long cases below are made from this one
    // by dropping or adding one byte.
    ASSERT_EQ(good.size(), 64);

    Write(s, good);
    // An empty reason is the only sign of success that CheckFileSignature gives.
    EXPECT_EQ(CheckFileSignature(a, s, release.publicKey, "1.17"), "");

    struct Case {
        const char *what;
        QByteArray archive, signature, key;
        QString offeredAs;
        bool removeSignature;
        const char *says;
    };
    QByteArray tampered = archive;
    tampered[150000] = char(tampered[150000] ^ 1);
    // A release signed over the archive's bytes alone, as before versions were signed with it.
    const QByteArray bytesOnly = Ed25519Sign(release.privateKey, archive);
    // Offering the archive as 1.18 draws a reason that names the version, while 1.17 with a
    // trailing blank draws only the mismatch reason, so the two paths are told apart by these
    // phrases.
    const Case cases[] = {
        {"tampered archive", tampered, good, release.publicKey, "1.17", false, "подпись не совпадает"},
        {"another key's signature", archive, Ed25519Sign(other.privateKey, UpdateSignedMessage("1.17", a)), release.publicKey, "1.17", false, "подпись не совпадает"},
        {"an older release offered as newer", archive, good, release.publicKey, "1.18", false, "не подписан как версия 1.18"},
        {"a version with more text", archive, good, release.publicKey, "1.17 ", false, "подпись не совпадает"},
        {"the bytes signed without a version", archive, bytesOnly, release.publicKey, "1.17", false, "подпись не совпадает"},
        {"short signature", archive, good.left(63), release.publicKey, "1.17", false, "подпись повреждена"},
        {"longer signature", archive, good + "x", release.publicKey, "1.17", false, "подпись повреждена"},
        {"no signature file", archive, good, release.publicKey, "1.17", true, "нет подписи"},
        {"no key built in", archive, good, QByteArray(), "1.17", false, "не встроен ключ"},
    };
    // Every case rewrites both files before checking, so no case depends on what the one before it
    // left behind; the expected reason only has to appear somewhere in the returned text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Write(a, c.archive);
        Write(s, c.signature);
        // The signature is removed after it is written, so the file is truly absent even though
        // the case still carries a signature.
        if (c.removeSignature)
            QFile::remove(s);
        const QString why = CheckFileSignature(a, s, c.key, c.offeredAs);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
    }
    // A five-byte value is not a usable private key, and signing with it must throw rather than
    // return a signature.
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
    // Neither the group nor others may read the key file; the masked permissions must come out
    // empty.
    EXPECT_EQ(QFile(keyFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_THROW(MakeReleaseKey(keyFile), EVantorel); // an existing key is never replaced
    // The returned path is the archive path with .sig appended, the same file that
    // CheckFileSignature is given next.
    EXPECT_EQ(SignReleaseArchive(keyFile, "1.17", a), a + ".sig");
    EXPECT_EQ(CheckFileSignature(a, a + ".sig", pub, "1.17"), "");
    // The same signature offered under another version must not verify.
    EXPECT_NE(CheckFileSignature(a, a + ".sig", pub, "1.18"), "");
    EXPECT_THROW(SignReleaseArchive(keyFile, "", a), EVantorel);
    // The key file is overwritten with text that is no key, and signing with it must then throw.
    Write(keyFile, "not a key\n");
    EXPECT_THROW(SignReleaseArchive(keyFile, "1.17", a), EVantorel);
}

} // namespace
