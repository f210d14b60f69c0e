#pragma once

#include "ProgramFolder.h"
#include "StagingFolder.h"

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
    // For a bundle: the private folder that holds the file, and later the unpacked bundle.
    std::shared_ptr<StagingFolder> folder;
};

// Puts a program file next to the installed program under a name nobody can guess or
// pre-empt, and later swaps it in with one rename, so the installed program is never half
// written and never replaced by anything but the file this program wrote itself. The folder
// is resolved once, on first use, and every later step works in it through its descriptor.
//
// For an application bundle, the file is staged inside a private folder next to the bundle
// instead, and the bundle's folder may be one the administrators' group can write (see
// ProgramFolder).
class Installer {
public:
    enum class Kind { ProgramFile, Bundle };

    explicit Installer(QString program, Kind kind = Kind::ProgramFile,
                       std::optional<gid_t> administrators = {})
        : program_(std::move(program))
        , kind_(kind)
        , administrators_(administrators) {}

    const QString& program() const { return program_; }
    // What the user is told when the bundle runs from a place that cannot be written.
    static QString readOnlyPlace();
    // The open folder that holds the program; only once a staging file was made.
    int folderDescriptor() const { return folder_ ? folder_->descriptor() : -1; }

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
    StagingFile createInPrivateFolder();

    QString program_;
    Kind kind_;
    std::optional<gid_t> administrators_;
    std::unique_ptr<ProgramFolder> folder_;
};

} // namespace pelorin::update
