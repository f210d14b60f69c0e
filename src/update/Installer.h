#pragma once

#include <QByteArray>
#include <QString>

namespace pelorin::update {

// Puts a verified program file next to the installed program ("<program>.staged") and later
// swaps it in with one rename, so the installed program is never half written.
class Installer {
public:
    explicit Installer(QString program)
        : program_(std::move(program)) {}

    const QString& program() const { return program_; }
    QString stagedPath() const { return program_ + QStringLiteral(".staged"); }
    bool hasStaged() const;

    // Throws a DomainError when the file cannot be written.
    void stage(const QByteArray& data) const;
    // Replaces the installed program with the staged one; throws a DomainError on failure.
    void replace() const;

private:
    QString program_;
};

} // namespace pelorin::update
