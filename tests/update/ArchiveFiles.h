/*
 * Builds gzip-compressed tar archives in memory with libarchive from plain lists of entries, so
 * that a test decides each path, type, mode and link itself. genuineBundle() gives a well-formed
 * list, which a test can pass to tarGz() as it is or alter first. Entries are written in list
 * order.
 */
#pragma once

#include <QByteArray>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#if defined(__linux__)
#include <sys/sysmacros.h> // makedev
#endif

namespace pelorin::test {

// One entry of a hand-made archive: whatever a hostile archive may hold, whatever tar would
// make of it.
struct ArchiveEntry {
    std::string path;
    mode_t type = AE_IFREG;
    mode_t mode = 0644;
    QByteArray data = {};
    std::string link = {}; // a symbolic link's target
    bool hardLink = false; // `link` names an earlier entry
    qint64 zeros = 0;      // this many zero bytes instead of `data`
};

// The bytes of a gzip-compressed tar (pax) archive of these entries.
inline QByteArray tarGz(const std::vector<ArchiveEntry>& entries) {
    QByteArray out;
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    // Keeps the last block from being padded, so the bytes end where the compressed stream does.
    archive_write_set_bytes_in_last_block(a, 1);
    // libarchive hands over each finished block with `out` as the sink; returning the full size
    // tells it that everything was taken.
    const auto write = [](archive*, void* sink, const void* buffer, size_t size) -> la_ssize_t {
        static_cast<QByteArray*>(sink)->append(static_cast<const char*>(buffer), qsizetype(size));
        return la_ssize_t(size);
    };
    EXPECT_EQ(archive_write_open(a, &out, nullptr, write, nullptr), ARCHIVE_OK);
    for (const ArchiveEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, e.mode);
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.link.c_str());
        if (e.hardLink)
            archive_entry_set_hardlink(entry, e.link.c_str());
        if (e.type == AE_IFCHR)
            archive_entry_set_rdev(entry, makedev(1, 3));
        // Only a regular file that is not a hard link has a body. The size goes into the header,
        // so it is worked out before any data is written: 3 bytes of `data` with 5 `zeros` give 8,
        // data first.
        const qint64 size = e.type == AE_IFREG && !e.hardLink ? e.data.size() + e.zeros : 0;
        archive_entry_set_size(entry, size);
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions need a function returning
        // void.
        EXPECT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << archive_error_string(a);
        if (size > 0) {
            archive_write_data(a, e.data.constData(), size_t(e.data.size()));
            const QByteArray block(64 * 1024, '\0');
            // One block is written repeatedly, so a huge file never sits in memory. For 100000
            // zeros it writes 65536, then the remaining 34464, and `left` drops below zero.
            for (qint64 left = e.zeros; left > 0; left -= block.size())
                archive_write_data(a, block.constData(),
                                   size_t(std::min<qint64>(left, block.size())));
        }
        archive_entry_free(entry);
    }
    // Closing writes the archive's end and flushes the compressor into `out`, so it must come
    // before the return.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

// The entries of a genuine bundle, as the layout check accepts it, with a framework's links.
inline std::vector<ArchiveEntry> genuineBundle(const QByteArray& program) {
    const QByteArray plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        "<key>CFBundleIdentifier</key><string>org.pelorin.Pelorin</string>\n"
        "<key>CFBundleExecutable</key><string>Pelorin</string>\n</dict></plist>\n";
    // Links resolve from the folder holding them: QtCore leads through Current to
    // Versions/A/QtCore, while Resources climbs out of the framework to
    // Pelorin.app/Contents/Resources, still inside the bundle.
    const std::string qt = "Pelorin.app/Contents/Frameworks/QtCore.framework/";
    return {
        {"Pelorin.app/", AE_IFDIR, 0755},
        {"Pelorin.app/Contents/", AE_IFDIR, 0755},
        {"Pelorin.app/Contents/Info.plist", AE_IFREG, 0644, plist},
        {"Pelorin.app/Contents/MacOS/", AE_IFDIR, 0755},
        {"Pelorin.app/Contents/MacOS/Pelorin", AE_IFREG, 0755, program},
        {"Pelorin.app/Contents/Resources/notes.txt", AE_IFREG, 0644, program + " notes"},
        {qt + "Versions/A/QtCore", AE_IFREG, 0755, "qtcore"},
        {qt + "Versions/Current", AE_IFLNK, 0755, {}, "A"},
        {qt + "QtCore", AE_IFLNK, 0755, {}, "Versions/Current/QtCore"},
        {qt + "Resources", AE_IFLNK, 0755, {}, "../../Resources"},
    };
}

} // namespace pelorin::test
