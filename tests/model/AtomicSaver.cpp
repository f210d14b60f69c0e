// A process that saves once and exits: the crash-consistency test kills it at chosen system
// calls. Usage: atomic_saver <target> <file holding the new content>
#include "AtomicFile.h"

#include <QFile>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    QFile source(QString::fromLocal8Bit(argv[2]));
    if (!source.open(QIODevice::ReadOnly))
        return 2;
    return pelorin::writeFileAtomically(QString::fromLocal8Bit(argv[1]), source.readAll()) ? 0 : 1;
}
