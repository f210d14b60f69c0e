#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects what the desktop integration writes to the log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    QStringList lines() const;
    int count(const QString& part) const;

private:
    QtMessageHandler previous_;
};
