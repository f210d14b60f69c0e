// Key pairs and signatures for updates.
//
//   pelorin-update-sign keygen SECRET-KEY-FILE   new key pair; prints the public key
//   pelorin-update-sign public SECRET-KEY-FILE   prints the public key of a secret key
//   pelorin-update-sign sign SECRET-KEY-FILE FILE
//                                                prints the enclosure attributes for FILE
//   pelorin-update-sign sign-feed [--days N] SECRET-KEY-FILE FEED
//                                                writes FEED.sig, the feed's own signature,
//                                                valid for N days (30 unless given)
//
// Feeds and files are signed after fixed contexts of their own (the program checks the same),
// so that no file's signature passes for a feed's. A feed's signature file carries its expiry
// on its first line, signed with the feed.
//
// A release's secret key stays outside the repository. The development pair in update/ signs
// the repository's own local feed only.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sodium.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Never change these: every signature ever made covers them.
const std::string feedContext = "Pelorin update feed v1\n";
const std::string fileContext = "Pelorin update file v1\n";
constexpr long defaultFeedDays = 30;

std::string toBase64(const unsigned char* data, std::size_t size) {
    std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.find('\0'));
    return text;
}

std::string toBase64(const Bytes& bytes) {
    return toBase64(bytes.data(), bytes.size());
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

// Creates `path` for this process alone (never an existing file, never through a symlink)
// and writes `text` to it.
bool writeNewFile(const std::string& path, const std::string& text, mode_t mode) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        std::cerr << "cannot create " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    const bool written =
        write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    close(fd);
    if (!written)
        std::cerr << "cannot write " << path << "\n";
    return written;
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

// The pre-hashed multi-part Ed25519 signature of the parts, one after the other.
std::string signatureOf(const std::vector<const std::string*>& parts, const Bytes& secret) {
    crypto_sign_state state;
    crypto_sign_init(&state);
    for (const std::string* part : parts)
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(part->data()),
                           part->size());
    Bytes signature(crypto_sign_BYTES);
    crypto_sign_final_create(&state, signature.data(), nullptr, secret.data());
    return toBase64(signature);
}

// "expires 2027-01-15T09:30:00Z": `days` from now, in UTC.
std::string expiryLine(long days) {
    const std::time_t at = std::time(nullptr) + std::time_t(days) * 24 * 3600;
    std::tm utc{};
    gmtime_r(&at, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string("expires ") + text;
}

bool parseDays(const std::string& text, long& days) {
    char* end = nullptr;
    errno = 0;
    days = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno == 0 && days > 0 && days <= 36600;
}

std::string sha256Hex(const std::string& content) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(content.data()),
                       content.size());
    std::string hex(2 * sizeof hash + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), hash, sizeof hash);
    hex.pop_back();
    return hex;
}

int keygen(const std::string& path) {
    Bytes pub(crypto_sign_PUBLICKEYBYTES), secret(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(pub.data(), secret.data());
    const bool written = writeNewFile(path, toBase64(secret) + "\n", 0600);
    sodium_memzero(secret.data(), secret.size());
    if (!written)
        return 1;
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
    std::cout << "length=\"" << content.size() << "\" pelorin:sha256=\"" << sha256Hex(content)
              << "\" pelorin:signature=\"" << signatureOf({&fileContext, &content}, secret)
              << "\"\n";
    return 0;
}

// The signature goes beside the feed; an older one is replaced.
int signFeed(const std::string& keyPath, const std::string& feedPath, long days) {
    Bytes secret;
    std::string content;
    if (!readSecretKey(keyPath, secret))
        return 1;
    if (!readFile(feedPath, content)) {
        std::cerr << "cannot read " << feedPath << "\n";
        return 1;
    }
    const std::string target = feedPath + ".sig";
    const std::string temporary = target + ".new";
    const std::string expiry = expiryLine(days) + "\n";
    const std::string signature = signatureOf({&feedContext, &expiry, &content}, secret);
    if (!writeNewFile(temporary, expiry + signature + "\n", 0644))
        return 1;
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::cerr << "cannot replace " << target << ": " << std::strerror(errno) << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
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
    if (args.size() == 3 && args[0] == "sign-feed")
        return signFeed(args[1], args[2], defaultFeedDays);
    long days = 0;
    if (args.size() == 5 && args[0] == "sign-feed" && args[1] == "--days" &&
        parseDays(args[2], days))
        return signFeed(args[3], args[4], days);
    std::cerr << "usage: pelorin-update-sign keygen|public SECRET-KEY-FILE\n"
                 "       pelorin-update-sign sign SECRET-KEY-FILE FILE\n"
                 "       pelorin-update-sign sign-feed [--days N] SECRET-KEY-FILE FEED\n";
    return 2;
}
