/*
 * Reads an element's action names over AT-SPI. The reply to actionsRequest() goes to the
 * ActionNamesReading constructor, which queues one GetName per action, and take() merges the
 * answers over the localized names.
 */
#include "AtSpiActions.h"

#include "AtSpiBus.h"

namespace ax::atspi {

bool isPressName(const QString& name) {
    for (const char* press : {"press", "click", "activate", "jump"})
        if (name.compare(QLatin1String(press), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QDBusMessage actionsRequest(const Ref& ref) {
    return Bus::request(ref, actionInterface, QStringLiteral("GetActions"));
}

ActionNamesReading::ActionNamesReading(Ref ref, const QDBusMessage& actionsReply)
    : names_(decodeActionNames(actionsReply)) {
    // With nothing queued, the error is already the final result.
    if (!names_.ok())
        return;
    for (qsizetype i = 0; i < names_.value.size(); ++i)
        requests_.push_back(
            Bus::request(ref, actionInterface, QStringLiteral("GetName"), {int(i)}));
}

void ActionNamesReading::take(const std::vector<QDBusMessage>& replies) {
    // Replies are matched to names by position, so they must come in the order of requests_.
    for (std::size_t i = 0; i < replies.size() && i < std::size_t(names_.value.size()); ++i) {
        const QDBusMessage& reply = replies[i];
        // One lost answer fails the whole list, while another error only leaves that index its
        // localized name.
        if (codeOf(reply) == errorCannotComplete) {
            names_ = {errorCannotComplete, {}};
            break;
        }
        if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == QLatin1String("s") &&
            !reply.arguments().constFirst().toString().isEmpty())
            names_.value[qsizetype(i)] = reply.arguments().constFirst().toString();
    }
    requests_.clear();
}

} // namespace ax::atspi
