/*
 * Runs readList on a real file holding "[]" while its open or its read is replaced by a wrapper
 * that fails with a chosen errno. Each table row pairs an error with the outcome expected of it,
 * and the loop then checks the data or error text that belongs to that outcome.
 */
#include "ListFile.h"

#include "SystemErrorText.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace pelorin;

// Each failure the system may give while queue.json is read, injected at the open or at the
// read: only what is at the path decides about the list; an interrupted call is made again.
TEST(ListRead, BoundedEachErrorIsRetriedRefusedOrLeftInPlace) {
    using Outcome = ListRead::Outcome;
    const struct {
        const char* name;
        int error;
        bool atOpen;
        Outcome outcome;
    } cases[] = {
        {"interrupted open", EINTR, true, Outcome::read},
        {"interrupted read", EINTR, false, Outcome::read},
        {"no descriptor left in the process", EMFILE, true, Outcome::failed},
        {"no descriptor left in the system", ENFILE, true, Outcome::failed},
        {"no memory", ENOMEM, true, Outcome::failed},
        {"a read error of the disk", EIO, false, Outcome::failed},
        {"no permission", EACCES, true, Outcome::refused},
        {"not allowed", EPERM, true, Outcome::refused},
        {"no such file", ENOENT, true, Outcome::absent},
        {"a folder", EISDIR, false, Outcome::unreadable},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.json");
    writeFile(path, "[]");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int failures = 2; // an interrupted call is interrupted twice
        ReadCalls calls = systemReadCalls();
        const auto fail = [&] {
            // Counts down on each call: at 2 and 1 it fails, at 0 the real call runs, so an
            // interrupted open succeeds on its third try.
            if (failures-- <= 0)
                return false;
            errno = c.error;
            return true;
        };
        // The init-capture copies the system's function before the member is overwritten; reached
        // through the reference to calls, the wrapper would call itself without end.
        if (c.atOpen)
            calls.open = [&, open = calls.open](const char* p) { return fail() ? -1 : open(p); };
        else
            calls.read = [&, read = calls.read](int fd, char* b, unsigned long n) {
                return fail() ? -1L : read(fd, b, n);
            };
        const ListRead read = readList(path, calls);
        EXPECT_EQ(int(read.outcome), int(c.outcome));
        if (c.outcome == Outcome::read) {
            EXPECT_EQ(read.data, "[]");
        } else if (c.outcome != Outcome::absent) {
            // Failed, refused and unreadable must carry the injected error's text; an absent file
            // is checked by outcome alone.
            EXPECT_EQ(read.error, systemErrorText(c.error));
        }
    }
}
