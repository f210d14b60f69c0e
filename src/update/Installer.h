#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace pelorin::update {

// A staging file being written: its path and the open file.
struct StagingFile {
    QString path;
    std::unique_ptr<QFile> file;
};

// Puts a program file next to the installed program under a name nobody can guess or
// pre-empt, and later swaps it in with one rename, so the installed program is never half
// written and never replaced by anything but the file this program wrote itself.
class Installer {
public:
    explicit Installer(QString program)
        : program_(std::move(program)) {}

    const QString& program() const { return program_; }

    // A new, empty staging file in the program's folder, open for writing: created
    // exclusively (never an existing file, never through a symlink) with a random name.
    // Throws a DomainError when it cannot be made.
    StagingFile createStaging() const;
    // Removes a staging file that will not be installed.
    static void discard(const QString& staged);
    // Gives the staged file the installed program's mode, puts it on disk, renames it over
    // the program and puts the folder's new entry on disk; throws a DomainError on failure.
    void replace(const QString& staged) const;

private:
    QString program_;
};

} // namespace pelorin::update
