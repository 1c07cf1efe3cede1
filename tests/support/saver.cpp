// The program's saving and its messages in a process of their own, for the
// fault tests to kill, run twice at once, or run under other locales.
//   kvarnis_test_saver FOLDER BYTES [COUNT LETTERS]
//       saves two pages of BYTES bytes in turn to FOLDER/page.txt (one of
//       each of the two LETTERS, "ab" unless given), COUNT times with a
//       short pause between (as a person saves), or until killed
//   kvarnis_test_saver --reasons FOLDER
//       prints, one a line in UTF-8, the messages of two failures in FOLDER
//       as the program words them: a missing file loaded, and a file saved
//       in the folder "locked", which takes no new file for want of permission
#include "platform/setup/desktopsetup.h"
#include "text/errors.h"
#include "text/filenames.h"
#include "text/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

namespace {

QString failureOf(void (*work)())
{
    try {
        work();
    } catch (const kv::Error &error) {
        return error.message();
    }
    return QStringLiteral("no failure");
}

int printReasons()
{
    // Qt's own texts in Russian, as the program has them.
    kv::loadQtTranslation();
    const QString missing = failureOf([] { kv::loadBytes(QStringLiteral("SaveCode.txt"), {1024, 1024}); });
    const QString refused = failureOf([] { kv::saveBytes("page", QStringLiteral("locked\\SaveCode.txt")); });
    std::printf("%s\n%s\n", missing.toUtf8().constData(), refused.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool reasons = args.value(1) == QStringLiteral("--reasons");
    QDir::setCurrent(args.value(reasons ? 2 : 1));
    kv::fileNames::holdWorkingFolder();
    if (reasons)
        return printReasons();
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
