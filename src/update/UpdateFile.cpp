/*
 * Checks a downloaded update against its feed entry through one open descriptor; the path serves
 * messages alone. The cheap checks come first: fstat settles file type and size before anything is
 * mapped. The digest and the signature then read the same mapping, which lives until
 * verifyUpdateFile returns or throws. The first check that fails throws, so a normal return means
 * that all of them passed.
 */
#include "UpdateFile.h"

#include "FetchTexts.h"
#include "Signature.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::update {

namespace {

DomainError mismatch(const QString& text) {
    return feedError(FeedErrorCode::verification, text);
}

// The file's bytes, mapped read-only for as long as this object lives.
class Mapping {
public:
    Mapping(int fd, qint64 size)
        : size_(size) {
        // mmap refuses a zero length, so an empty file stays unmapped; valid() accepts it and
        // bytes() gives an empty view.
        if (size_ > 0) {
            data_ = ::mmap(nullptr, std::size_t(size_), PROT_READ, MAP_PRIVATE, fd, 0);
            if (data_ == MAP_FAILED)
                data_ = nullptr;
        }
    }
    ~Mapping() {
        if (data_)
            ::munmap(data_, std::size_t(size_));
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    bool valid() const { return size_ == 0 || data_; }
    QByteArrayView bytes() const {
        return data_ ? QByteArrayView(static_cast<const char*>(data_), size_) : QByteArrayView();
    }

private:
    qint64 size_;
    void* data_ = nullptr;
};

} // namespace

void verifyUpdateFile(int fd, const QString& path, const UpdateItem& item,
                      const QByteArray& publicKey) {
    const FetchTexts& texts = fetchTexts(Subject::File);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw feedError(FeedErrorCode::verification,
                        texts.cannotRead + path + "（" +
                            QString::fromLocal8Bit(std::strerror(errno)) + "）");
    if (!S_ISREG(status.st_mode))
        throw feedError(FeedErrorCode::verification, texts.notRegular + path);
    // A feed without a length leaves -1 in the item, which is refused here rather than skipping
    // the size check.
    if (item.length < 0 || status.st_size != item.length)
        throw mismatch(QStringLiteral("更新ファイルの大きさが更新情報と一致しません。"));
    const Mapping mapping(fd, status.st_size);
    if (!mapping.valid())
        throw feedError(FeedErrorCode::verification,
                        texts.cannotRead + path + "（" +
                            QString::fromLocal8Bit(std::strerror(errno)) + "）");
    // Only the feed's digest is lower-cased, so the comparison relies on sha256Hex giving
    // lower-case digits.
    if (sha256Hex(mapping.bytes()) != item.sha256.toLower())
        throw mismatch(QStringLiteral("更新ファイルの内容が更新情報と一致しません。"));
    verifySignature(Subject::File, {mapping.bytes()}, item.signature, publicKey);
}

} // namespace pelorin::update
