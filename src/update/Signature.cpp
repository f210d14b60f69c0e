/*
 * Verifies base64 signatures over messages given in parts, and hashes data, through libsodium.
 * decodePublicKey turns the configured text into the raw key that verifySignature takes along with
 * a signature. The functions that do this work initialise the library themselves, so callers have
 * no set-up order to keep.
 */
#include "Signature.h"

#include "FeedErrors.h"

#include <sodium.h>

namespace pelorin::update {

namespace {

void initialiseSodium() {
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure and repeated calls do no harm.
    if (sodium_init() < 0)
        throw feedError(FeedErrorCode::configuration,
                        QStringLiteral("署名を検証する機能を初期化できません。"));
}

// Strict base64: anything that does not decode cleanly gives an empty result.
QByteArray strictBase64(const QString& text) {
    // Trimmed first, because a trailing newline would otherwise count as a decoding error.
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // The empty result then fails the callers' length checks, so broken base64 and a wrong length
    // end in the same error.
    return decoded ? *decoded : QByteArray();
}

const unsigned char* bytes(QByteArrayView data) {
    return reinterpret_cast<const unsigned char*>(data.data());
}

DomainError missingSignature(Subject what) {
    return feedError(FeedErrorCode::verification,
                     what == Subject::Feed ? QStringLiteral("更新情報に署名がありません。")
                                           : QStringLiteral("更新ファイルに署名がありません。"));
}

DomainError badSignature(Subject what) {
    return feedError(FeedErrorCode::verification,
                     what == Subject::Feed
                         ? QStringLiteral("更新情報の署名が正しくありません。")
                         : QStringLiteral("更新ファイルの署名が正しくありません。"));
}

} // namespace

QByteArrayView signingContext(Subject what) {
    // Never change these: every signature ever made covers them.
    return what == Subject::Feed ? QByteArrayView("Pelorin update feed v1\n")
                                 : QByteArrayView("Pelorin update file v1\n");
}

QByteArray decodePublicKey(const QString& base64) {
    initialiseSodium();
    if (base64.trimmed().isEmpty())
        throw feedError(FeedErrorCode::configuration,
                        QStringLiteral("更新の公開鍵が設定されていません。"));
    const QByteArray key = strictBase64(base64);
    if (key.size() != crypto_sign_PUBLICKEYBYTES)
        throw feedError(FeedErrorCode::configuration,
                        QStringLiteral("更新の公開鍵が正しくありません。"));
    return key;
}

void verifySignature(Subject what, std::initializer_list<QByteArrayView> message,
                     const QString& signature, const QByteArray& publicKey) {
    initialiseSodium();
    if (signature.trimmed().isEmpty())
        throw missingSignature(what);
    QByteArray raw = strictBase64(signature);
    // libsodium takes bare pointers and reads 64 bytes of signature and 32 of key, so a shorter
    // buffer would be read past its end.
    if (raw.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        throw badSignature(what);
    crypto_sign_state state;
    crypto_sign_init(&state);
    const QByteArrayView context = signingContext(what);
    crypto_sign_update(&state, bytes(context), static_cast<unsigned long long>(context.size()));
    // The parts are hashed one after another with nothing between them: "ab" then "c" verifies
    // like "abc", so a caller may split a message as it likes.
    for (QByteArrayView part : message)
        crypto_sign_update(&state, bytes(part), static_cast<unsigned long long>(part.size()));
    if (crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(raw.data()),
                                 bytes(publicKey)) != 0)
        throw badSignature(what);
}

QString sha256Hex(QByteArrayView data) {
    initialiseSodium();
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, bytes(data), static_cast<unsigned long long>(data.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex());
}

} // namespace pelorin::update
