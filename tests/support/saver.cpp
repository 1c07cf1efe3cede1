// The program's saving in a process of its own, for the fault tests to
// kill or run twice at once.
//   kvarnis_test_saver FOLDER BYTES [COUNT LETTERS]
//       saves two pages of BYTES bytes in turn to FOLDER/page.txt (one of
//       each of the two LETTERS, "ab" unless given), COUNT times with a
//       short pause between (as a person saves), or until killed
#include "text/filenames.h"
#include "text/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QThread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QDir::setCurrent(args.value(1));
    kv::fileNames::holdWorkingFolder();
    const qsizetype bytes = args.value(2).toLongLong();
    const unsigned long count = args.size() > 3 ? args.value(3).toULong() : 0;
    const QByteArray letters = args.size() > 4 ? args.value(4).toLatin1() : QByteArray("ab");
    const QByteArray pages[2] = {QByteArray(bytes, letters.at(0)), QByteArray(bytes, letters.at(1))};
    for (unsigned long n = 0; count == 0 || n < count; ++n) {
        kv::saveBytes(pages[n % 2], QStringLiteral("page.txt"));
        if (count)
            QThread::msleep(QRandomGenerator::global()->bounded(30));
    }
    return 0;
}
