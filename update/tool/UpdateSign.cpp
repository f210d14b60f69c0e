// Release keys and update-file signatures.
//
//   pelorin-update-sign keygen SECRET-KEY-FILE   new key pair; prints the public key
//   pelorin-update-sign public SECRET-KEY-FILE   prints the public key of a secret key
//   pelorin-update-sign sign SECRET-KEY-FILE FILE
//                                                prints the enclosure attributes for FILE
//
// The secret key file must stay outside the repository; only the public key is committed
// (update/release-key.pub).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string toBase64(const Bytes& bytes) {
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

bool fromBase64(const std::string& text, Bytes& bytes, std::size_t expected) {
    bytes.assign(expected, 0);
    std::size_t length = 0;
    return sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \n\r\t",
                             &length, nullptr, sodium_base64_VARIANT_ORIGINAL) == 0 &&
           length == expected;
}

bool readFile(const std::string& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    content.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool readSecretKey(const std::string& path, Bytes& key) {
    std::string text;
    if (!readFile(path, text) || !fromBase64(text, key, crypto_sign_SECRETKEYBYTES)) {
        std::cerr << "cannot read a secret key from " << path << "\n";
        return false;
    }
    return true;
}

Bytes publicOf(const Bytes& secret) {
    Bytes pub(crypto_sign_PUBLICKEYBYTES);
    crypto_sign_ed25519_sk_to_pk(pub.data(), secret.data());
    return pub;
}

int keygen(const std::string& path) {
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0) {
        std::cerr << path << " exists; not overwriting a key\n";
        return 1;
    }
    Bytes pub(crypto_sign_PUBLICKEYBYTES), secret(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(pub.data(), secret.data());
    const mode_t old = umask(077);
    std::ofstream out(path, std::ios::binary);
    umask(old);
    out << toBase64(secret) << "\n";
    if (!out.flush()) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
    }
    std::cout << toBase64(pub) << "\n";
    return 0;
}

int printPublic(const std::string& keyPath) {
    Bytes secret;
    if (!readSecretKey(keyPath, secret))
        return 1;
    std::cout << toBase64(publicOf(secret)) << "\n";
    return 0;
}

int sign(const std::string& keyPath, const std::string& filePath) {
    Bytes secret;
    std::string content;
    if (!readSecretKey(keyPath, secret))
        return 1;
    if (!readFile(filePath, content)) {
        std::cerr << "cannot read " << filePath << "\n";
        return 1;
    }
    Bytes signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                         secret.data());
    std::cout << "length=\"" << content.size() << "\" pelorin:signature=\"" << toBase64(signature)
              << "\"\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0)
        return 1;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "keygen")
        return keygen(args[1]);
    if (args.size() == 2 && args[0] == "public")
        return printPublic(args[1]);
    if (args.size() == 3 && args[0] == "sign")
        return sign(args[1], args[2]);
    std::cerr << "usage: pelorin-update-sign keygen|public SECRET-KEY-FILE\n"
                 "       pelorin-update-sign sign SECRET-KEY-FILE FILE\n";
    return 2;
}
