#pragma once

#include <QString>
#include <exception>

namespace pelorin {

// Base of every failure the program shows: one user-facing text, nothing else.
class Error : public std::exception {
public:
    virtual QString description() const = 0;
    const char* what() const noexcept override;

private:
    mutable QByteArray what_;
};

// A failure of the file system or of the updater: domain, code and user-facing description.
class DomainError : public Error {
public:
    DomainError(QString domain, int code, QString description)
        : domain_(std::move(domain))
        , code_(code)
        , description_(std::move(description)) {}

    const QString& domain() const { return domain_; }
    int code() const { return code_; }
    QString description() const override { return description_; }

private:
    QString domain_;
    int code_;
    QString description_;
};

} // namespace pelorin
