/*
 * Walks an RSS document once, with nested loops that mirror the nesting of its elements, and
 * collects an UpdateItem for each item in a channel. Each loop has to consume the element it was
 * handed, by reading or skipping it, before asking for the next. Errors are not tested on the way:
 * the reader keeps the first one, the loops run out, and parseAppcast() throws at the end, so a
 * broken feed yields no items at all.
 */
#include "Appcast.h"

#include "FeedErrors.h"

#include <QXmlStreamReader>

namespace pelorin::update {

namespace {

bool isOwn(const QXmlStreamReader& xml, QLatin1String name) {
    return xml.namespaceUri() == appcastNamespace && xml.name() == name;
}

bool isPlain(const QXmlStreamReader& xml, QLatin1String name) {
    return xml.namespaceUri().isEmpty() && xml.name() == name;
}

void readEnclosure(const QXmlStreamReader& xml, const QUrl& base, UpdateItem& item) {
    const QXmlStreamAttributes attributes = xml.attributes();
    const QString url = attributes.value(QLatin1String("url")).toString().trimmed();
    // Relative addresses follow the base: app.bin against a feed at /updates/feed.xml becomes
    // /updates/app.bin.
    if (!url.isEmpty())
        item.url = base.resolved(QUrl(url));
    bool ok = false;
    const qint64 length = attributes.value(QLatin1String("length")).toLongLong(&ok);
    // -1 stands for an unknown length: missing, negative, too large or not a number, such as
    // "12x". A written 0 stays 0.
    item.length = ok && length >= 0 ? length : -1;
    item.sha256 = attributes.value(appcastNamespace, QLatin1String("sha256")).toString().trimmed();
    item.signature = attributes.value(appcastNamespace, QLatin1String("signature")).toString();
}

UpdateItem readItem(QXmlStreamReader& xml, const QUrl& base) {
    UpdateItem item;
    while (xml.readNextStartElement()) {
        if (isOwn(xml, QLatin1String("version"))) {
            // Taken as written: the version rules decide, not a lenient reading.
            item.version = xml.readElementText();
        } else if (isOwn(xml, QLatin1String("shortVersion"))) {
            item.shortVersion = xml.readElementText().trimmed();
        } else if (isPlain(xml, QLatin1String("description"))) {
            // readElementText() raises an error on a child element, so markup in the notes must be
            // escaped or in CDATA.
            item.notes = xml.readElementText().trimmed();
        } else if (isPlain(xml, QLatin1String("enclosure"))) {
            readEnclosure(xml, base, item);
            // Reading attributes does not advance the reader; without this skip the enclosure's
            // end tag would end the item's loop early.
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // Waits until the loop is done because the elements may come in any order.
    if (item.shortVersion.isEmpty())
        item.shortVersion = item.version;
    return item;
}

} // namespace

std::vector<UpdateItem> parseAppcast(const QByteArray& data, const QUrl& base) {
    std::vector<UpdateItem> items;
    QXmlStreamReader xml(data);
    if (xml.readNextStartElement() && isPlain(xml, QLatin1String("rss"))) {
        while (xml.readNextStartElement()) {
            if (!isPlain(xml, QLatin1String("channel"))) {
                xml.skipCurrentElement();
                continue;
            }
            while (xml.readNextStartElement()) {
                if (isPlain(xml, QLatin1String("item")))
                    items.push_back(readItem(xml, base));
                else
                    xml.skipCurrentElement();
            }
        }
    } else if (!xml.hasError()) {
        xml.raiseError(QStringLiteral("RSS ではありません"));
    }
    if (xml.hasError())
        throw feedError(FeedErrorCode::feedFormat,
                        QStringLiteral("更新情報の形式が正しくありません：") + xml.errorString());
    return items;
}

} // namespace pelorin::update
