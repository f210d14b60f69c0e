#pragma once

#include <QTemporaryDir>

// Points HOME and the XDG folders into `home`, so that no test touches the user's queue.json
// or settings, and two test processes never share one.
inline void isolateUserFolders(const QTemporaryDir& home) {
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
}
