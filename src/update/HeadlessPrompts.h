#pragma once

#include "UpdatePrompts.h"

#include <QStringList>
#include <functional>

namespace pelorin::update {

// Prompts without a window: each call is written down as one line, and an offered update is
// answered with a preset choice. For tests and for runs without a display.
class HeadlessPrompts final : public UpdatePrompts {
public:
    explicit HeadlessPrompts(Choice answer = Choice::Later)
        : answer_(answer) {}

    void setAnswer(Choice answer) { answer_ = answer; }
    // Runs while an update is offered, as if the user did something meanwhile.
    void whileOffered(std::function<void()> action) { whileOffered_ = std::move(action); }
    const QStringList& shown() const { return shown_; }
    void clear() { shown_.clear(); }

    void showUpToDate(const QString& version) override { shown_ << "up to date " + version; }
    Choice offerUpdate(const QString& version, const QString& notes) override {
        shown_ << "offer " + version + " " + notes;
        if (whileOffered_)
            whileOffered_();
        return answer_;
    }
    void showError(const QString& description) override { shown_ << "error " + description; }
    void alert(const QString& message, const QString& informative) override {
        shown_ << "alert " + message + " / " + informative;
    }

private:
    Choice answer_;
    QStringList shown_;
    std::function<void()> whileOffered_;
};

} // namespace pelorin::update
