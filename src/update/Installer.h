#pragma once

#include "ProgramFolder.h"

#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace pelorin::update {

// A staging file: its name in the program's folder, its path (for messages) and the file,
// open for reading and writing. It is verified and installed through this open file, so what
// is installed is the very file that was verified.
struct StagingFile {
    QString name;
    QString path;
    std::unique_ptr<QFile> file;
};

// Puts a program file next to the installed program under a name nobody can guess or
// pre-empt, and later swaps it in with one rename, so the installed program is never half
// written and never replaced by anything but the file this program wrote itself. The folder
// is resolved once, on first use, and every later step works in it through its descriptor.
class Installer {
public:
    explicit Installer(QString program)
        : program_(std::move(program)) {}

    const QString& program() const { return program_; }

    // A new, empty staging file in the program's folder, open for reading and writing: created
    // exclusively (never an existing file, never through a symlink) with a random name.
    // Throws a DomainError when it cannot be made, or when the folder is not safe.
    StagingFile createStaging();
    // Removes what a crashed update left beside the program: this user's own staging files
    // and folders. Quietly, as nothing depends on it.
    void removeStale();
    // Removes a staging file that will not be installed.
    void discard(StagingFile& staged) const;
    // Gives the staged file the installed program's mode, puts it on disk, renames it over
    // the program (only while its name still holds that same file) and puts the folder's new
    // entry on disk; throws a DomainError on failure.
    void replace(StagingFile& staged) const;

private:
    QString program_;
    std::unique_ptr<ProgramFolder> folder_;
};

} // namespace pelorin::update
