// The working folder is the folder the program started in, by its path:
// removed, nothing is written or read anywhere else, and made again, the
// names lead there. Its name, and any other, may be bytes that are not UTF-8.
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/errors.h"
#include "text/filenames.h"
#include "text/textfile.h"
#include "text/textfilereader.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using kv::test::readNative;
using kv::test::TestEnv;
using kv::test::writeNative;

namespace {

constexpr TextLimits limits{1 << 20, 1 << 20};

// "Проект" in Windows-1251, as old archives and Windows disks name folders.
const QByteArray cp1251Project = kv::cp("Проект");

QString failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

// A file name nobody else uses, so that a file the program wrongly put at
// the root of the file system is known to be its own.
QString uniqueName()
{
    return QStringLiteral("kvarnis-%1.txt").arg(QRandomGenerator::global()->generate64(), 0, 36);
}

} // namespace

class TestWorkingFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesKeepTheirBytes();
    void namesReadReadably_data();
    void namesReadReadably();
    void removedFolder_data();
    void removedFolder();
    void folderMovedOrLeftIsNotFollowed();
    void folderNameNotUtf8();
    void fileNameNotUtf8_data();
    void fileNameNotUtf8();
};

void TestWorkingFolder::namesKeepTheirBytes()
{
    // Every name of up to two bytes, and every three-byte one with a lead
    // byte of a three-byte sequence: the bytes come back exactly, and a
    // valid name reads as Qt reads it.
    const auto check = [](const QByteArray &native) {
        const QString name = fileNames::decodeName(native);
        if (fileNames::encodeName(name) != native)
            return false;
        if (native.isValidUtf8() != fileNames::qtCanSpell(name))
            return false;
        return !native.isValidUtf8() || name == QFile::decodeName(native);
    };
    for (int a = 1; a < 256; ++a) {
        QVERIFY2(check(QByteArray(1, char(a))), qPrintable(QString::number(a)));
        for (int b = 1; b < 256; ++b) {
            const QByteArray two{char(a), char(b)};
            QVERIFY2(check(two), two.toHex().constData());
            if (a >= 0xE0 && a <= 0xF4)
                for (int c = 0x70; c < 0xC8; ++c)
                    QVERIFY2(check(two + char(c)), (two + char(c)).toHex().constData());
        }
    }
    // Surrogates encoded as UTF-8 are no valid UTF-8 either.
    QVERIFY(check("\xED\xA0\x80\xED\xB2\x80"));
    QVERIFY(check("a\xF0\x9F\x98\x80\xCF.txt"));
}

void TestWorkingFolder::namesReadReadably_data()
{
    QTest::addColumn<QByteArray>("native");
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("/tmp/Проект/x.txt") << QStringLiteral("/tmp/Проект/x.txt");
    QTest::newRow("Windows-1251") << QByteArray("/tmp/" + cp1251Project + "/x.txt") << QStringLiteral("/tmp/Проект/x.txt");
    QTest::newRow("both") << QByteArray("/tmp/Проект/" + cp1251Project + ".wp") << QStringLiteral("/tmp/Проект/Проект.wp");
}

void TestWorkingFolder::namesReadReadably()
{
    QFETCH(QByteArray, native);
    QFETCH(QString, shown);
    QCOMPARE(fileNames::displayName(fileNames::decodeName(native)), shown);
}

void TestWorkingFolder::removedFolder_data()
{
    QTest::addColumn<bool>("madeAgain");
    QTest::newRow("removed") << false;
    QTest::newRow("made again") << true;
}

void TestWorkingFolder::removedFolder()
{
    // The user removes the working folder while the program runs (to start
    // afresh, say). Every name is still taken in that folder: nothing is
    // written or read anywhere else, and each failure names the file there.
    QFETCH(bool, madeAgain);
    TestEnv env(false);
    const QString folder = env.folder();
    const QString name = uniqueName();
    QVERIFY(QDir(folder).removeRecursively());
    const auto cleanRoot = qScopeGuard([&] { QFile::remove(QDir::rootPath() + name); });

    QCOMPARE(failureOf([&] { saveBytes("page", name); }),
             QStringLiteral("Cannot create file \"%1/%2\". %3").arg(folder, name, systemReason(ENOENT)));
    QCOMPARE(failureOf([&] { loadBytes(name, limits); }),
             QStringLiteral("Cannot open file \"%1/%2\". %3").arg(folder, name, systemReason(ENOENT)));
    QCOMPARE(readTextFileLines(QStringLiteral("update\\") + name).error, 3);
    QVERIFY2(!QFile::exists(QDir::rootPath() + name), "written at the root of the file system");
    QVERIFY(!QFile::exists(folder));
    if (!madeAgain)
        return;

    // A folder of that name made again, as the user or a launcher does: the
    // names lead there, also where the folder's case-insensitive match is needed.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/Update")));
    saveBytes("page", name);
    QCOMPARE(env.read(name), QByteArray("page"));
    QCOMPARE(loadBytes(name, limits), QByteArray("page"));
    saveBytes("line\r\n", QStringLiteral("update\\") + name);
    QCOMPARE(env.read(QStringLiteral("Update/") + name), QByteArray("line\r\n"));
    QCOMPARE(readTextFileLines(QStringLiteral("UPDATE\\") + name).lines, QList<QByteArray>{"line"});
    QVERIFY(!QFile::exists(QDir::rootPath() + name));
}

void TestWorkingFolder::folderMovedOrLeftIsNotFollowed()
{
    // The working folder is held by its path: renamed, the folder under its
    // new name is not written; and the process's current folder, wherever
    // it is, plays no part.
    TestEnv env(false);
    const QString folder = env.folder();
    QTemporaryDir elsewhere;
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    saveBytes("here", QStringLiteral("Code.txt"));
    QCOMPARE(env.read(QStringLiteral("Code.txt")), QByteArray("here"));
    QVERIFY(!QFile::exists(elsewhere.path() + QStringLiteral("/Code.txt")));

    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
    QVERIFY(QDir::setCurrent(folder + QStringLiteral(".moved")));
    QVERIFY(failureOf([] { saveBytes("moved", QStringLiteral("Code.txt")); })
                .startsWith(QStringLiteral("Cannot create file \"%1/Code.txt\". ").arg(folder)));
    QCOMPARE(readNative(QFile::encodeName(folder) + ".moved/Code.txt"), QByteArray("here"));
    QVERIFY(QDir().rename(folder + QStringLiteral(".moved"), folder));
}

void TestWorkingFolder::folderNameNotUtf8()
{
    // The program started in a folder named "Проект" in Windows-1251 bytes.
    TestEnv env(false);
    const QByteArray native = QFile::encodeName(env.folder()) + '/' + cp1251Project;
    QCOMPARE(::mkdir(native.constData(), 0755), 0);
    QCOMPARE(::mkdir((native + "/update").constData(), 0755), 0);
    QVERIFY(writeNative(native + "/code.txt", "composed\n"));
    QVERIFY(writeNative(native + "/update/Code1.txt", "<html>\r\n"));
    QVERIFY(QDir::setCurrent(env.folder()));
    QCOMPARE(::chdir(native.constData()), 0);
    fileNames::holdWorkingFolder();
    QCOMPARE(fileNames::encodeName(fileNames::workingFolder()), native);

    // Saves (through the temporary file beside the target) and loads.
    saveBytes("saved", QStringLiteral("SaveCode.txt"));
    QCOMPARE(readNative(native + "/SaveCode.txt"), QByteArray("saved"));
    QCOMPARE(loadBytes(QStringLiteral("SaveCode.txt"), limits), QByteArray("saved"));
    QCOMPARE(loadBytes(QStringLiteral("Code.txt"), limits), QByteArray("composed\r\n"));
    saveBytes("<head>\r\n", QStringLiteral("update\\code1.txt"));
    QCOMPARE(readNative(native + "/update/Code1.txt"), QByteArray("<head>\r\n"));
    QCOMPARE(readTextFileLines(QStringLiteral("update\\Code1.txt")).lines, QList<QByteArray>{"<head>"});
    // A link in it is written through.
    QCOMPARE(::symlink("SaveCode.txt", (native + "/Web.html").constData()), 0);
    saveBytes("linked", QStringLiteral("Web.html"));
    QCOMPARE(readNative(native + "/SaveCode.txt"), QByteArray("linked"));

    // A failure names the folder as it reads.
    QCOMPARE(failureOf([] { loadBytes(QStringLiteral("help\\info\\help001.txt"), limits); }),
             QStringLiteral("Cannot open file \"%1/Проект/help/info/help001.txt\". %2").arg(env.folder(), systemReason(ENOENT)));
    QVERIFY(QDir(env.folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size() == 1);
}

void TestWorkingFolder::fileNameNotUtf8_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("its bytes") << QString();
    QTest::newRow("read as Windows-1251") << QStringLiteral("Проект.wp");
    QTest::newRow("read with U+FFFD, as Qt's file dialog hands it over") << QFile::decodeName(cp1251Project + ".wp");
}

void TestWorkingFolder::fileNameNotUtf8()
{
    // A project file named in Windows-1251 bytes, in a folder named so too,
    // as the file dialog hands it over. (The program writes only names of
    // its own.)
    QFETCH(QString, spelling);
    TestEnv env(false);
    const QByteArray folder = QFile::encodeName(env.folder()) + '/' + cp1251Project;
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray native = folder + '/' + cp1251Project + ".wp";
    QVERIFY(writeNative(native, "project\n"));
    const QString name = fileNames::decodeName(folder) + u'/' + (spelling.isEmpty() ? fileNames::decodeName(cp1251Project + ".wp") : spelling);
    QCOMPARE(fileNames::encodeName(fileNames::resolve(name)), native);
    QVERIFY(fileNames::status(fileNames::resolve(name)).file);
    QCOMPARE(loadBytes(name, limits), QByteArray("project\r\n"));
    QCOMPARE(readTextFileLines(name).lines, QList<QByteArray>{"project"});
}

QTEST_MAIN(TestWorkingFolder)
#include "tst_workingfolder.moc"
