#pragma once

#include "ax/Platform.h"

#include <QString>
#include <map>
#include <mutex>

// What the stand-in's accessibility functions share: the session's model and the process-wide
// settings of the C interface.
namespace standin::detail {

struct State {
    std::mutex mutex;
    ax::Platform* application = nullptr;
    bool hung = false;
    double waited = 0;
    float systemWideTimeout = 0; // 0: the system's default
    bool lastTrusted = false;
    std::map<std::int32_t, QString> bundles; // of the running applications, by pid
};

State& state();
// The session's model; aborts naming `call` when no session is open.
ax::Platform& application(const char* call);

} // namespace standin::detail
