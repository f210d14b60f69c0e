#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

// While it lives, this thread opens files as a user without the right to read or write other
// users' files: as root, the file-system uid becomes nobody's, which drops root's override of
// permissions; any other user is bound by them already.
class AsOtherUser {
public:
    AsOtherUser()
        : root_(::geteuid() == 0) {
        if (root_)
            ::setfsuid(65534);
    }
    ~AsOtherUser() {
        if (root_)
            ::setfsuid(0);
    }
    AsOtherUser(const AsOtherUser&) = delete;
    AsOtherUser& operator=(const AsOtherUser&) = delete;

private:
    bool root_;
};
