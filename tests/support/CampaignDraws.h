#pragma once

#include "QueueModel.h"
#include "SeededChoices.h"

#include <QString>
#include <QStringList>
#include <vector>

// What a randomized run draws before it starts: its library, then the items it ticks.
namespace campaign {

using namespace Qt::StringLiterals;

// One item of a randomly drawn Team Library, as the simulated application lists it.
struct DrawnItem {
    QString title, date, kind, extension;
    int seconds = 0;
};

// One to six items whose titles mix scripts, repeat and sometimes share a name outright.
inline std::vector<DrawnItem> drawLibrary(SeededChoices& choose) {
    const QStringList titles{
        "Match A", u"第3節 試合"_s, "Training (12 clips)", u"ハイライト（3 クリップ）"_s,
        "Derby",   u"caf\u00E9"_s,  "Set pieces",          u"練習 2024"_s};
    std::vector<DrawnItem> items;
    const int count = choose.between(1, 6);
    for (int i = 0; i < count; ++i) {
        DrawnItem item;
        item.title = titles[choose.between(0, int(titles.size()) - 1)] +
                     (choose.chance(0.8) ? QString(" %1").arg(i) : QString());
        item.date = "2024/0" + QString::number(choose.between(1, 9)) + "/01";
        item.kind = choose.pick({u"映像"_s, u"プレイリスト"_s});
        item.extension = choose.pick({u"mov"_s, u"mp4"_s});
        item.seconds = choose.between(1, 30);
        items.push_back(item);
    }
    return items;
}

// Ticks each listed item with a chance of 0.6; whether any was ticked. `model` is what points
// at the queue model (a fixture may wrap it to let driver work settle after each call).
template <class ModelPointer> bool tickSome(const ModelPointer& model, SeededChoices& choose) {
    for (const pelorin::Film& f : model->films())
        if (choose.chance(0.6))
            model->select(f.id, true);
    return model->selectedCount() > 0;
}

} // namespace campaign
