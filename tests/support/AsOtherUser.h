#pragma once

#include <unistd.h>
#if defined(__APPLE__)
#include <sys/kauth.h>
#else
#include <sys/fsuid.h>
#endif

// While it lives, this thread opens files as a user without the right to read or write other
// users' files: as root, the thread's file-system uid (on macOS its own uid and gid) becomes
// nobody's, which drops root's override of permissions; any other user is bound by them already.
class AsOtherUser {
public:
    AsOtherUser()
        : root_(::geteuid() == 0) {
        if (root_)
            become(65534);
    }
    ~AsOtherUser() {
        if (root_)
            back();
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

private:
#if defined(__APPLE__)
    // Deprecated, but the only way to change one thread's user there; used only under root.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
    static void become(uid_t id) {
        ::pthread_setugid_np(id, gid_t(id));
    }
    static void back() {
        ::pthread_setugid_np(KAUTH_UID_NONE, KAUTH_GID_NONE);
    }
#pragma clang diagnostic pop
#else
    static void become(uid_t id) {
        ::setfsuid(id);
    }
    static void back() {
        ::setfsuid(0);
    }
#endif

    bool root_;
};
