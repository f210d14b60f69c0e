#pragma once

#include "UpdatePrompts.h"

#include <QStringList>

namespace pelorin::update {

// Prompts without a window: each call is written down as one line, and an offered update is
// answered with a preset choice. For tests and for runs without a display.
class HeadlessPrompts final : public UpdatePrompts {
public:
    explicit HeadlessPrompts(Choice answer = Choice::Later)
        : answer_(answer) {}

    void setAnswer(Choice answer) { answer_ = answer; }
    const QStringList& shown() const { return shown_; }
    void clear() { shown_.clear(); }

    void showUpToDate(const QString& version) override { shown_ << "up to date " + version; }
    Choice offerUpdate(const QString& version, const QString& notes) override {
        shown_ << "offer " + version + " " + notes;
        return answer_;
    }
    void showError(const QString& description) override { shown_ << "error " + description; }
    void alert(const QString& message, const QString& informative) override {
        shown_ << "alert " + message + " / " + informative;
    }

private:
    Choice answer_;
    QStringList shown_;
};

} // namespace pelorin::update
