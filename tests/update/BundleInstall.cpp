// A process that installs one release archive over a bundle and exits, for the tests that
// trace its system calls. Usage: bundle_install <bundle> <archive>
// Prints the error's description and exits 1 when the install fails.
#include "BundleInstaller.h"
#include "Error.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    QFile archive(QString::fromLocal8Bit(argv[2]));
    if (!archive.open(QIODevice::ReadOnly))
        return 2;
    try {
        pelorin::update::BundleInstaller(
            QString::fromLocal8Bit(argv[1]),
            pelorin::update::layoutCodeCheck(QStringLiteral("identifier \"org.pelorin.Pelorin\"")))
            .replace(archive.handle(), archive.fileName());
    } catch (const pelorin::Error& error) {
        std::puts(error.description().toUtf8().constData());
        return 1;
    }
    return 0;
}
