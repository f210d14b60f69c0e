/*
 * Defines the desktop log category, with messages below info level off by default.
 */
#include "DesktopLog.h"

Q_LOGGING_CATEGORY(lcDesktop, "pelorin.desktop", QtInfoMsg)
