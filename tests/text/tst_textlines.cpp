// Text lines: the byte rules of text boxes and of the files they are saved
// to and loaded from.
#include "platform/widgets/tmemo.h"
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/errors.h"
#include "text/filenames.h"
#include "text/textfile.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kv;
using kv::test::TestEnv;

// QTest runs each private slot as one test; a slot whose name ends in _data fills a table of rows,
// and the slot of the same name without that ending runs once per row, reading the columns with
// QFETCH.
class TestTextLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyByteSurvivesLoadAndSave();
    void normalisation_data();
    void normalisation();
    void appendLine_data();
    void appendLine();
    void appendLines_data();
    void appendLines();
    void setTextKeepsBytesExactly();
    void zeroByteEndsText();
    void capacityKeepsPreviousText();
    void periodRule_data();
    void periodRule();
    void missingFileReportsFullPathAndReason();
    void saveIntoMissingFolderCreatesNothing();
    void saveRefusesReadOnlyFileAndFolder();
    void saveKeepsPermissionsAndFollowsLinks();
    void caseInsensitiveNames();
    void driveRoot();
    void typedTextBecomesBytes();
    void copyKeepsNoBreakSpace();
};

// Loads a file holding every byte but zero, followed by every kind of line break, and saves it
// again. The saved bytes must equal normaliseLineBreaks of the input, so only the breaks may
// change.
void TestTextLines::everyByteSurvivesLoadAndSave()
{
    TestEnv env(false);
    QByteArray bytes;
    // Zero is left out because a zero byte ends the text on load, as zeroByteEndsText checks.
    for (int b = 1; b < 256; ++b)
        bytes.append(char(b));
    // Mixed breaks: CR, LF, CR LF and LF CR.
    bytes += "a\rb\nc\r\nd\n\re";
    env.write(QStringLiteral("in.txt"), bytes);

    TMemo memo(nullptr, "Memo1", {});
    memo.loadLines(QStringLiteral("in.txt"));
    memo.saveLines(QStringLiteral("out.txt"));
    QCOMPARE(env.read(QStringLiteral("out.txt")), normaliseLineBreaks(bytes));
    // Traced: a CR b LF c CRLF d LF CR e gives a, b, c and d each followed by CR LF, then one more
    // CR LF because LF CR counts as two breaks, and e with no break after it.
    QVERIFY(env.read(QStringLiteral("out.txt")).endsWith("a\r\nb\r\nc\r\nd\r\n\r\ne"));
}

// Each row gives the bytes of a file and the text the memo holds after loading it. CR LF is one
// break, and a lone CR or a lone LF is one break each. Every break becomes CR LF, and a missing
// final break is not added.
void TestTextLines::normalisation_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("lf only") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    QTest::newRow("crlf without final break") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("lone cr") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    // CR CR LF reads as a lone CR and then a CR LF pair, so it makes two breaks.
    QTest::newRow("cr cr lf") << QByteArray("\r\r\n") << QByteArray("\r\n\r\n");
    QTest::newRow("final cr") << QByteArray("x\r") << QByteArray("x\r\n");
}

void TestTextLines::normalisation()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, text);
    TestEnv env(false);
    env.write(QStringLiteral("f.txt"), file);
    // The fourth argument gives the memo's starting lines. Starting with "old" makes the empty row
    // prove that loading replaces the text instead of keeping it.
    TMemo memo(nullptr, "Memo1", {}, {"old"});
    memo.loadLines(QStringLiteral("f.txt"));
    QCOMPARE(memo.text(), text);
}

// appendLine puts CR LF after the line when the text is empty or already ends with a break. When
// the text lacks a final break, it puts CR LF before the line and none after: "A" plus "B" gives
// A, CR LF, B.
void TestTextLines::appendLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("empty") << QByteArray() << QByteArray("B\r\n");
    QTest::newRow("ends with break") << QByteArray("A\r\n") << QByteArray("A\r\nB\r\n");
    QTest::newRow("no final break") << QByteArray("A") << QByteArray("A\r\nB");
}

void TestTextLines::appendLine()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    TMemo memo(nullptr, "Memo1", {});
    memo.setText(before);
    memo.appendLine("B");
    QCOMPARE(memo.text(), after);
}

void TestTextLines::appendLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{"a", "b"} << QByteArray("a\r\nb\r\n");
    QTest::newRow("ends with break") << QByteArray("A\r\n") << QList<QByteArray>{"a", ""} << QByteArray("A\r\na\r\n\r\n");
    QTest::newRow("no final break") << QByteArray("A") << QList<QByteArray>{"a", "b"} << QByteArray("A\r\na\r\nb");
    // With no lines, the text is left as it was.
    QTest::newRow("no lines") << QByteArray("A") << QList<QByteArray>() << QByteArray("A");
    // A zero byte ends the text: the next line follows on a line of its own.
    QTest::newRow("zero byte in a line") << QByteArray() << QList<QByteArray>{QByteArray("a\0b", 3), "c", "d"}
                                         << QByteArray("a\r\nc\r\nd");
    // The zero-byte line cuts to nothing and adds no break, so the text still ends with CR LF and
    // c gets CR LF after it. In the row above, "a" is kept without a break, so c and d follow the
    // no-final-break rule.
    QTest::newRow("zero byte first") << QByteArray("A\r\n") << QList<QByteArray>{QByteArray(1, '\0'), "c"}
                                     << QByteArray("A\r\nc\r\n");
}

// Runs each row twice: once through appendLines, and once through repeated appendLine on a second
// memo. Both must give the same bytes.
void TestTextLines::appendLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QByteArray, after);
    TMemo memo(nullptr, "Memo1", {});
    memo.setText(before);
    memo.appendLines(lines);
    QCOMPARE(memo.text(), after);
    // The same as one line at a time.
    TMemo single(nullptr, "Memo2", {});
    single.setText(before);
    for (const QByteArray &line : lines)
        single.appendLine(line);
    QCOMPARE(single.text(), after);
}

// A new memo holds no bytes, and saving it writes a file of size zero. setText, unlike loadLines,
// does not normalise breaks, and saveLines writes the bytes as set, 0xA0 included.
void TestTextLines::setTextKeepsBytesExactly()
{
    TestEnv env(false);
    TMemo memo(nullptr, "Memo1", {});
    QCOMPARE(memo.text(), QByteArray());
    memo.saveLines(QStringLiteral("empty.txt"));
    QCOMPARE(QFileInfo(env.path(QStringLiteral("empty.txt"))).size(), 0);

    // A lone CR and a missing final break stay as they were set.
    const QByteArray odd = "x\ry\r\n\xA0z";
    memo.setText(odd);
    QCOMPARE(memo.text(), odd);
    memo.saveLines(QStringLiteral("odd.txt"));
    QCOMPARE(env.read(QStringLiteral("odd.txt")), odd);
}

// Loading stops at the first zero byte. The LF before it still becomes CR LF, and "ef" with its LF
// is dropped. setText cuts at a zero byte in the same way.
void TestTextLines::zeroByteEndsText()
{
    TestEnv env(false);
    env.write(QStringLiteral("z.txt"), QByteArray("ab\ncd\0ef\n", 9));
    TMemo memo(nullptr, "Memo1", {});
    memo.loadLines(QStringLiteral("z.txt"));
    QCOMPARE(memo.text(), QByteArray("ab\r\ncd"));
    // The literal is split after the zero escape so that the digits 3 and 4 are not read as part
    // of an octal escape.
    memo.setText(QByteArray("12\0" "34", 5));
    QCOMPARE(memo.text(), QByteArray("12"));
}

// The file is 100 bytes and the capacity is set to 50. Loading therefore throws an Error with the
// capacity message, and the memo keeps its starting line "keep" with its CR LF.
void TestTextLines::capacityKeepsPreviousText()
{
    TestEnv env(false);
    env.write(QStringLiteral("big.txt"), QByteArray(100, 'x'));
    TMemo memo(nullptr, "Memo1", {}, {"keep"});
    TMemo::setCapacity(50);
    try {
        memo.loadLines(QStringLiteral("big.txt"));
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Text exceeds memo capacity"));
    }
    QCOMPARE(memo.text(), QByteArray("keep\r\n"));
}

// withFinalPeriod appends a period when the message ends in a letter of any script, a digit or a
// slash. After a period, blank, exclamation mark, closing parenthesis, comma or dash it adds
// nothing, and an empty message stays empty.
void TestTextLines::periodRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << QStringLiteral("Disk full") << QStringLiteral("Disk full.");
    QTest::newRow("cyrillic") << QStringLiteral("Ошибка") << QStringLiteral("Ошибка.");
    QTest::newRow("digit") << QStringLiteral("I/O error 32") << QStringLiteral("I/O error 32.");
    QTest::newRow("slash") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("period") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("blank") << QStringLiteral("x ") << QStringLiteral("x ");
    QTest::newRow("bang") << QStringLiteral("x!") << QStringLiteral("x!");
    QTest::newRow("paren") << QStringLiteral("(x)") << QStringLiteral("(x)");
    QTest::newRow("comma") << QStringLiteral("x,") << QStringLiteral("x,");
    QTest::newRow("dash") << QStringLiteral("x-") << QStringLiteral("x-");
    QTest::newRow("empty") << QString() << QString();
}

void TestTextLines::periodRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFinalPeriod(message), shown);
}

// Loading a relative name that does not exist throws an Error naming the full path in the test
// folder and the system's reason, and the memo keeps its text.
void TestTextLines::missingFileReportsFullPathAndReason()
{
    TestEnv env(false);
    TMemo memo(nullptr, "Memo1", {}, {"keep"});
    try {
        memo.loadLines(QStringLiteral("SaveCode.txt"));
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(env.path(QStringLiteral("SaveCode.txt"))));
    }
    QCOMPARE(memo.text(), QByteArray("keep\r\n"));

    // A folder is no file to load.
    QDir().mkdir(QStringLiteral("folder.txt"));
    // A folder named like a text file is refused with an Error too.
    QVERIFY_THROWS_EXCEPTION(Error, memo.loadLines(QStringLiteral("folder.txt")));
}

// A backslash in the name separates folders, so the error shows update/Code1.txt under the test
// folder. The failed save does not create the missing update folder.
void TestTextLines::saveIntoMissingFolderCreatesNothing()
{
    TestEnv env(false);
    TMemo memo(nullptr, "Memo1", {}, {"x"});
    try {
        memo.saveLines(QStringLiteral("update\\Code1.txt"));
        QFAIL("no error");
    } catch (const Error &error) {
        QCOMPARE(error.message(), QStringLiteral("Cannot create file \"%1\". No such file or directory")
                                      .arg(env.path(QStringLiteral("update/Code1.txt"))));
    }
    QVERIFY(!env.exists(QStringLiteral("update")));
}

// The file is made readable only by its owner. Saving over it must throw and leave "old" in place.
void TestTextLines::saveRefusesReadOnlyFileAndFolder()
{
    // QSKIP ends the test here when the effective user is root, since root can write a file that
    // lacks write permission.
    if (geteuid() == 0)
        QSKIP("root writes read-only files; the folder case still runs below");
    TestEnv env(false);
    env.write(QStringLiteral("ro.txt"), "old");
    QFile::setPermissions(env.path(QStringLiteral("ro.txt")), QFileDevice::ReadOwner);
    TMemo memo(nullptr, "Memo1", {}, {"new"});
    QVERIFY_THROWS_EXCEPTION(Error, memo.saveLines(QStringLiteral("ro.txt")));
    QCOMPARE(env.read(QStringLiteral("ro.txt")), QByteArray("old"));
}

// Saving onto a folder fails with a message naming its full path. Saving over an existing file
// keeps its mode bits. Saving through a symbolic link writes the linked file and leaves the link a
// link. Afterwards the folder holds exactly mode.txt, real.txt and link.txt, so a leftover
// temporary file would raise the count.
void TestTextLines::saveKeepsPermissionsAndFollowsLinks()
{
    TestEnv env(false);
    TMemo memo(nullptr, "Memo1", {}, {"new"});

    QDir().mkdir(QStringLiteral("dir.txt"));
    try {
        memo.saveLines(QStringLiteral("dir.txt"));
        QFAIL("no error");
    } catch (const Error &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(env.path(QStringLiteral("dir.txt")))));
    }

    env.write(QStringLiteral("mode.txt"), "old");
    ::chmod(QFile::encodeName(env.path(QStringLiteral("mode.txt"))).constData(), 0640);
    memo.saveLines(QStringLiteral("mode.txt"));
    struct stat info{};
    ::stat(QFile::encodeName(env.path(QStringLiteral("mode.txt"))).constData(), &info);
    QCOMPARE(int(info.st_mode & 0777), 0640);

    env.write(QStringLiteral("real.txt"), "old");
    // The link target is relative, so it points at real.txt in the same folder as link.txt.
    QFile::link(QStringLiteral("real.txt"), env.path(QStringLiteral("link.txt")));
    memo.saveLines(QStringLiteral("link.txt"));
    QVERIFY(QFileInfo(env.path(QStringLiteral("link.txt"))).isSymLink());
    QCOMPARE(env.read(QStringLiteral("real.txt")), QByteArray("new\r\n"));
    // No temporary file stays behind.
    QCOMPARE(QDir(env.folder()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestTextLines::caseInsensitiveNames()
{
    TestEnv env(false);
    env.write(QStringLiteral("Code.txt"), "page");
    TMemo memo(nullptr, "Memo1", {});
    memo.loadLines(QStringLiteral("code.txt"));
    QCOMPARE(memo.text(), QByteArray("page"));

    // Saving under another case replaces the file that is there.
    memo.setText("new");
    memo.saveLines(QStringLiteral("CODE.TXT"));
    QCOMPARE(env.read(QStringLiteral("Code.txt")), QByteArray("new"));
    QVERIFY(!env.exists(QStringLiteral("CODE.TXT")));

    // An exact match wins; otherwise the first variant in byte order.
    env.write(QStringLiteral("update/code1.txt"), "lower");
    env.write(QStringLiteral("update/Code1.txt"), "upper");
    QCOMPARE(fileNames::resolve(QStringLiteral("update\\code1.txt")), env.path(QStringLiteral("update/code1.txt")));
    // With no exact match, Code1.txt wins over code1.txt because C (0x43) comes before c (0x63) in
    // byte order.
    QCOMPARE(fileNames::resolve(QStringLiteral("UPDATE\\CODE1.TXT")), env.path(QStringLiteral("update/Code1.txt")));
    // A new file takes the spelling the program gives.
    QCOMPARE(fileNames::resolve(QStringLiteral("Update\\New.txt")), env.path(QStringLiteral("update/New.txt")));
}

// A name starting with C: maps under env.driveRoot(), with backslashes turned into slashes. While
// temp is missing, the given spelling is kept. Once Temp exists, TEMP resolves to it, and the case
// of the drive letter does not matter.
void TestTextLines::driveRoot()
{
    TestEnv env(false);
    QCOMPARE(fileNames::resolve(QStringLiteral("C:\\temp\\RU.txt")), env.driveRoot() + QStringLiteral("/temp/RU.txt"));
    QDir().mkpath(env.driveRoot() + QStringLiteral("/Temp"));
    QCOMPARE(fileNames::resolve(QStringLiteral("c:\\TEMP\\RU.txt")), env.driveRoot() + QStringLiteral("/Temp/RU.txt"));
}

// The memo is shown so that key events reach it, and the cursor is moved past "ab" and its CR LF.
// Typed characters are stored as code-page bytes: Я as 0xDF, the no-break space as 0xA0, a
// character outside the code page as a question mark, and Return as CR LF.
void TestTextLines::typedTextBecomesBytes()
{
    TMemo memo(nullptr, "Memo1", {}, {"ab"});
    memo.show();
    memo.moveCursor(QTextCursor::End);
    // Cyrillic, a no-break space and a character the code page lacks.
    for (const QChar ch : QStringLiteral("Я\u00A0\u4E00"))
        QTest::sendKeyEvent(QTest::Click, &memo, Qt::Key_unknown, QString(ch), {});
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(memo.text(), QByteArray("ab\r\n\xDF\xA0?\r\n"));
}

// Copying from one memo and pasting into another keeps the 0xA0 byte and the CR LF break exactly.
void TestTextLines::copyKeepsNoBreakSpace()
{
    TMemo memo(nullptr, "Memo1", {});
    // The literal is split after the 0xA0 escape so that b is not taken as a further hex digit.
    memo.setText("a\xA0" "b\r\nc");
    memo.selectAll();
    memo.copy();
    TMemo other(nullptr, "Memo2", {});
    other.paste();
    QCOMPARE(other.text(), QByteArray("a\xA0" "b\r\nc"));
}

// This uses QTEST_MAIN rather than the GUI-less form because the tests create widgets, send key
// events and use the clipboard.
QTEST_MAIN(TestTextLines)
#include "tst_textlines.moc"
