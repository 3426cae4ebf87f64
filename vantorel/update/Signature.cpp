/*
 * Wraps OpenSSL's raw Ed25519 keys to make, sign with and check release keys, with keys passed
 * around as 32 raw bytes and written to disk as hex. UpdateSignedMessage builds the exact bytes
 * that SignReleaseArchive signs and CheckFileSignature verifies, so both sides must build them the
 * same way. The release command runs MakeReleaseKey once and then SignReleaseArchive for each
 * archive, and the program checks each download with CheckFileSignature against UpdatePublicKey.
 * Each OpenSSL object is held by a unique_ptr with an OpenSSL deleter, so every throw frees it.
 */
#include "update/Signature.h"

#include "Func.h"

#include <QCoreApplication>
#include <QDir>
#include <QCryptographicHash>
#include <QFile>
#include <memory>
#include <openssl/evp.h>

namespace {
// Raw Ed25519 keys are 32 bytes and signatures 64; every length check below compares against these
// two.
constexpr int KeySize = 32, SignatureSize = 64;

// These deleters let unique_ptr release OpenSSL objects with OpenSSL's own free functions on every
// exit path.
struct PkeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdFree>;

QString Native(const QString &f) { return QDir::toNativeSeparators(f); }
} // namespace

Ed25519KeyPair GenerateEd25519KeyPair()
{
    EVP_PKEY *raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось создать ключ Ed25519"));
    // The generated key is owned from here on, so the throws below still free it.
    Pkey key(raw);
    Ed25519KeyPair pair;
    // On the way in, n is the buffer's capacity; on the way out it is the count written. Checking
    // it equals 32 keeps a short write from leaving zero bytes in the key.
    size_t n = KeySize;
    pair.privateKey.resize(KeySize);
    pair.publicKey.resize(KeySize);
    if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<uchar *>(pair.privateKey.data()), &n) != 1 || n != KeySize)
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось создать ключ Ed25519"));
    // This resets n, because the previous call overwrote it with the private key's length.
    n = KeySize;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<uchar *>(pair.publicKey.data()), &n) != 1 || n != KeySize)
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось создать ключ Ed25519"));
    return pair;
}

QByteArray Ed25519Sign(const QByteArray &privateKey, const QByteArray &data)
{
    // A key of the wrong length never reaches OpenSSL: the null it yields fails the single check
    // below and throws the bad-key message.
    Pkey key(privateKey.size() == KeySize
                 ? EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const uchar *>(privateKey.constData()), KeySize)
                 : nullptr);
    MdCtx ctx(EVP_MD_CTX_new());
    QByteArray sig(SignatureSize, '\0');
    size_t n = SignatureSize;
    // Ed25519 signs in one pass with no separate digest, hence the null digest and a single
    // EVP_DigestSign over the whole data rather than update and final calls.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<uchar *>(sig.data()), &n, reinterpret_cast<const uchar *>(data.constData()), size_t(data.size())) != 1
        || n != SignatureSize)
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось подписать: неверный закрытый ключ Ed25519"));
    return sig;
}

bool Ed25519Verify(const QByteArray &publicKey, const uchar *data, qint64 size, const QByteArray &signature)
{
    // Bad input returns false rather than throwing. A negative size is refused before the size_t
    // cast would turn it into a huge length.
    if (publicKey.size() != KeySize || signature.size() != SignatureSize || size < 0)
        return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const uchar *>(publicKey.constData()), KeySize));
    MdCtx ctx(EVP_MD_CTX_new());
    // For empty data a pointer to this static byte is passed, so OpenSSL never gets a null
    // pointer; with length 0 the byte is not read.
    static const uchar none = 0;
    return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const uchar *>(signature.constData()), SignatureSize, size ? data : &none, size_t(size)) == 1;
}

QByteArray UpdateSignedMessage(const QString &version, const QString &archiveFile)
{
    QFile archive(archiveFile);
    if (!archive.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("Signature", "не удалось прочитать %1: %2").arg(Native(archiveFile), archive.errorString()));
    // addData reads the archive through the QIODevice in pieces rather than loading it whole, and
    // reports false on a read error. For version "1.17" the message is "Vantorel update\n1.17\n"
    // followed by the 64 raw hash bytes.
    QCryptographicHash hash(QCryptographicHash::Sha512);
    if (!hash.addData(&archive))
        throw EVantorel(QCoreApplication::translate("Signature", "не удалось прочитать %1: %2").arg(Native(archiveFile), archive.errorString()));
    // The prefix keeps these signatures apart from anything else the key might sign; the hash
    // has a fixed length, so the version between them cannot be shifted into it.
    return QByteArrayLiteral("Vantorel update\n") + version.toUtf8() + '\n' + hash.result();
}

// Each failure comes back as text and nothing is thrown, because the read error from
// UpdateSignedMessage is caught and its text returned.
QString CheckFileSignature(const QString &archiveFile, const QString &signatureFile, const QByteArray &publicKey,
                           const QString &version)
{
    if (publicKey.size() != KeySize)
        return QCoreApplication::translate("Signature", "в программу не встроен ключ проверки обновлений");
    QFile sig(signatureFile);
    if (!sig.open(QIODevice::ReadOnly))
        return QCoreApplication::translate("Signature", "нет подписи %1").arg(Native(signatureFile));
    // Reading one byte more than a signature makes a longer file come back as 65 bytes, so it is
    // refused along with a shorter one.
    const QByteArray signature = sig.read(SignatureSize + 1);
    if (signature.size() != SignatureSize)
        return QCoreApplication::translate("Signature", "подпись повреждена: %1").arg(Native(signatureFile));
    QByteArray message;
    try {
        message = UpdateSignedMessage(version, archiveFile);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    const bool ok = Ed25519Verify(publicKey, reinterpret_cast<const uchar *>(message.constData()), message.size(), signature);
    return ok ? QString()
              : QCoreApplication::translate("Signature", "подпись не совпадает: %1 не подписан как версия %2").arg(Native(archiveFile), version);
}

// The hex decode skips characters that are not hex digits, so any setting that does not yield
// exactly 32 bytes becomes empty, which callers treat as no key.
QByteArray UpdatePublicKey()
{
#ifdef VANTOREL_UPDATE_PUBLIC_KEY
    const QByteArray key = QByteArray::fromHex(VANTOREL_UPDATE_PUBLIC_KEY);
    return key.size() == KeySize ? key : QByteArray();
#else
    return QByteArray();
#endif
}

QString MakeReleaseKey(const QString &privateKeyFile)
{
    const Ed25519KeyPair pair = GenerateEd25519KeyPair();
    QFile f(privateKeyFile);
    // NewOnly makes the open fail when the file exists, so an earlier key is never overwritten,
    // and the file is created readable and writable by its owner only.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось создать файл ключа %1: %2").arg(Native(privateKeyFile), f.errorString()));
    const QByteArray text = pair.privateKey.toHex() + '\n';
    // The error text is taken before remove(), which may replace it. The half-written key file is
    // deleted so no truncated key is left behind.
    if (f.write(text) != text.size() || !f.flush()) {
        const QString err = f.errorString();
        f.remove();
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось записать файл ключа %1: %2").arg(Native(privateKeyFile), err));
    }
    return QString::fromLatin1(pair.publicKey.toHex());
}

QString SignReleaseArchive(const QString &privateKeyFile, const QString &version, const QString &archiveFile)
{
    QFile k(privateKeyFile);
    if (!k.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось прочитать ключ %1: %2").arg(Native(privateKeyFile), k.errorString()));
    // The read is capped at 200 bytes and trimmed to drop the line end MakeReleaseKey writes. Both
    // lengths are checked because the decode skips non-hex characters: 64 characters with one
    // stray character decode to fewer than 32 bytes.
    const QByteArray hex = k.read(200).trimmed();
    const QByteArray key = QByteArray::fromHex(hex);
    if (hex.size() != 2 * KeySize || key.size() != KeySize)
        throw EVantorel(QCoreApplication::translate("Signature", "Файл ключа %1 не содержит 64 шестнадцатеричных цифр").arg(Native(privateKeyFile)));
    if (version.isEmpty())
        throw EVantorel(QCoreApplication::translate("Signature", "Не указана версия обновления"));
    const QString sigFile = archiveFile + QStringLiteral(".sig");
    QFile s(sigFile);
    // The signature is computed before the .sig file is opened, so a bad key or an unreadable
    // archive throws without truncating an existing signature.
    const QByteArray sig = Ed25519Sign(key, UpdateSignedMessage(version, archiveFile));
    // Truncate replaces an older signature, and a failed write removes the partial file.
    if (!s.open(QIODevice::WriteOnly | QIODevice::Truncate) || s.write(sig) != sig.size() || !s.flush()) {
        const QString err = s.errorString();
        s.remove();
        throw EVantorel(QCoreApplication::translate("Signature", "Не удалось записать подпись %1: %2").arg(Native(sigFile), err));
    }
    return sigFile;
}
