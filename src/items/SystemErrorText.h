#pragma once

#include <QString>

namespace pelorin {

// The system's description of an error, as this program shows it inside its Japanese
// messages: a Japanese text of its own for the common errno values, then the system's own
// text in parentheses (which the C library gives in English); the system's text alone for any
// other value.
QString systemErrorText(int error);

// The same for a description already in the system's words (Qt's errorString(), which is the
// C library's text for the errno behind it): a text that is one of the common values' gets
// the Japanese before it; any other comes back as it is.
QString systemErrorText(const QString& description);

} // namespace pelorin
