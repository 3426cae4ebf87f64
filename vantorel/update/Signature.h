#pragma once
// Detached Ed25519 signatures over an update archive and its version, so the program unpacks
// only what the holder of the release key published, as the version it was published as.
#include <QByteArray>
#include <QString>

struct Ed25519KeyPair {
    QByteArray privateKey; // 32 raw bytes
    QByteArray publicKey;  // 32 raw bytes
};
Ed25519KeyPair GenerateEd25519KeyPair(); // throws EVantorel
// The 64-byte signature of data; throws EVantorel on a bad key.
QByteArray Ed25519Sign(const QByteArray &privateKey, const QByteArray &data);
bool Ed25519Verify(const QByteArray &publicKey, const uchar *data, qint64 size, const QByteArray &signature);

// What a release signature covers: a fixed prefix, the version text and the SHA-512 of the
// archive. Signing the version with the archive keeps an older signed archive from being
// offered again under a newer version. Throws EVantorel when the archive cannot be read.
QByteArray UpdateSignedMessage(const QString &version, const QString &archiveFile);
// Checks archiveFile, offered as version, against the signature stored in signatureFile.
// Empty when it verifies, else why not (in words for the status line).
QString CheckFileSignature(const QString &archiveFile, const QString &signatureFile, const QByteArray &publicKey,
                           const QString &version);

// The key update archives must be signed with: the build setting VANTOREL_UPDATE_PUBLIC_KEY
// (64 hex digits). Empty when the build has none; then every update is refused.
QByteArray UpdatePublicKey();

// The release command's two jobs. Key files hold 64 hex digits and a line end.
// Writes a new private key to privateKeyFile (owner-only, never over an existing file) and
// returns the public key as hex, for the build setting.
QString MakeReleaseKey(const QString &privateKeyFile);
// Signs archiveFile as version with the private key in privateKeyFile into archiveFile + ".sig";
// returns that name.
QString SignReleaseArchive(const QString &privateKeyFile, const QString &version, const QString &archiveFile);
