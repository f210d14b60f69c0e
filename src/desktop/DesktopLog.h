#pragma once

#include <QLoggingCategory>

// The desktop integration's log: what it could not reach, and the few events that tests and
// people starting the program by hand want to see ("pelorin.desktop.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
