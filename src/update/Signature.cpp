#include "Signature.h"

#include "FeedErrors.h"

#include <sodium.h>

namespace pelorin::update {

namespace {

void initialiseSodium() {
    if (sodium_init() < 0)
        throw feedError(FeedErrorCode::configuration,
                        QStringLiteral("署名を検証する機能を初期化できません。"));
}

// Strict base64: anything that does not decode cleanly gives an empty result.
QByteArray strictBase64(const QString& text) {
    auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

} // namespace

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

void verifySignature(const QByteArray& data, const QString& signature,
                     const QByteArray& publicKey) {
    initialiseSodium();
    if (signature.trimmed().isEmpty())
        throw feedError(FeedErrorCode::verification,
                        QStringLiteral("更新ファイルに署名がありません。"));
    const QByteArray raw = strictBase64(signature);
    const bool valid = raw.size() == crypto_sign_BYTES &&
                       publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
                       crypto_sign_verify_detached(
                           reinterpret_cast<const unsigned char*>(raw.constData()),
                           reinterpret_cast<const unsigned char*>(data.constData()),
                           static_cast<unsigned long long>(data.size()),
                           reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
    if (!valid)
        throw feedError(FeedErrorCode::verification,
                        QStringLiteral("更新ファイルの署名が正しくありません。"));
}

} // namespace pelorin::update
