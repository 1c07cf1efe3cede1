// What the page check reads of a page's head, the character set fix, and
// the characters a declared character set does not have.
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/pagefacts.h"

#include <QTest>

using namespace kv;

using kv::test::crlfLines;

// Three table-driven tests; each _data function adds the columns that the matching test then reads
// back with QFETCH under the same names and types.
class TestPageFacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void facts_data();
    void facts();
    void charsetFix_data();
    void charsetFix();
    void foreignCharacters_data();
    void foreignCharacters();
};

void TestPageFacts::facts_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<int>("title"); // -1 none, 0 empty, 1 with text
    // Byte offset where the "<head" tag starts, or -1 when the page has no head tag.
    QTest::addColumn<int>("headAt");

    // "<html>\r\n" is eight bytes, so the head tag starts at offset 8; no charset is declared, and
    // the title has text.
    QTest::newRow("default page") << crlfLines({"<html>", "<head>", "<title>Заголовок окна</title>", "</head>", "<body>",
                                                "</body>", "</html>"})
                                  << QByteArray() << 1 << 8;
    QTest::newRow("meta charset") << QByteArray("<head><meta charset=\"windows-1251\"><title>t</title>")
                                  << QByteArray("windows-1251") << 1 << 0;
    QTest::newRow("meta charset unquoted, upper case") << QByteArray("<HEAD><META CHARSET=UTF-8><TITLE>t</TITLE>")
                                                       << QByteArray("UTF-8") << 1 << 0;
    // Only an http-equiv of Content-Type gives a charset, taken from the charset= part of its
    // content; the "other http-equiv" row shows a refresh meta giving none.
    QTest::newRow("http-equiv") << QByteArray("<head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                              "charset=koi8-r\"></head>")
                                << QByteArray("koi8-r") << -1 << 0;
    QTest::newRow("http-equiv, single quotes, blanks") << QByteArray("<head><meta content='text/html; Charset = cp1251' "
                                                                     "http-equiv='content-type'>")
                                                       << QByteArray("cp1251") << -1 << 0;
    QTest::newRow("other http-equiv") << QByteArray("<head><meta http-equiv=\"refresh\" content=\"5; charset=x\">")
                                      << QByteArray() << -1 << 0;
    QTest::newRow("in a comment") << QByteArray("<head><!-- <meta charset=\"utf-8\"><title>x</title> --></head>")
                                  << QByteArray() << -1 << 0;
    // Text inside a script is not read as markup, so neither the title nor the meta counts, and
    // with no head tag headAt is -1.
    QTest::newRow("in a script") << QByteArray("<script>document.write('<title>x</title><meta charset=utf-8>')</script>")
                                 << QByteArray() << -1 << -1;
    QTest::newRow("first declaration counts") << QByteArray("<meta charset=\"windows-1251\"><meta charset=\"utf-8\">")
                                              << QByteArray("windows-1251") << -1 << -1;
    QTest::newRow("empty title") << QByteArray("<head><title></title></head>") << QByteArray() << 0 << 0;
    // Spaces, the 0xA0 no-break space, tab and CR LF all leave a title counted as empty.
    QTest::newRow("blank title") << QByteArray("<title> \xA0\t\r\n </title>") << QByteArray() << 0 << -1;
    QTest::newRow("title left open") << QByteArray("<title>") << QByteArray() << 0 << -1;
    QTest::newRow("cyrillic title") << kv::cp("<title>Моя страница</title>") << QByteArray() << 1 << -1;
    // A tag name that only begins with "head", such as "header" or "headx", is not a head tag.
    QTest::newRow("header is no head") << QByteArray("<header><headx>") << QByteArray() << -1 << -1;
    QTest::newRow("head with attributes") << QByteArray("<html><head lang=\"ru\">") << QByteArray() << -1 << 6;
    // The tag before the head, with its quoted ">", ends at byte 15, where "<head>" then begins.
    QTest::newRow("quoted >") << QByteArray("<a title=\"a>b\"><head>") << QByteArray() << -1 << 15;
}

void TestPageFacts::facts()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, charset);
    QFETCH(int, title);
    QFETCH(int, headAt);
    const PageFacts facts = readPageFacts(page);
    QCOMPARE(facts.charset, charset);
    // charsetAt and titleAt are checked only as found or not found; their exact offsets are not
    // compared.
    QCOMPARE(facts.charsetAt >= 0, !charset.isEmpty());
    QCOMPARE(facts.titleAt >= 0, title >= 0);
    // titleEmpty is checked only when a title exists.
    if (title >= 0)
        QCOMPARE(facts.titleEmpty, title == 0);
    QCOMPARE(facts.headAt, qsizetype(headAt));
}

void TestPageFacts::charsetFix_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("fixed");
    const QByteArray meta = charsetDeclaration();
    // The fix puts CR LF and the declaration right after the head tag's ">", so the line break
    // that already followed the tag now follows the declaration.
    QTest::newRow("default page") << crlfLines({"<html>", "<head>", "<title>Заголовок окна</title>", "</head>"})
                                  << "<html>\r\n<head>\r\n" + meta + "\r\n" + kv::cp("<title>Заголовок окна</title>\r\n</head>\r\n");
    QTest::newRow("head and title on one line") << QByteArray("<html><HEAD lang=ru><title>x</title></head>")
                                                << "<html><HEAD lang=ru>\r\n" + meta + "\r\n<title>x</title></head>";
    // Nothing follows the head tag, so no line break comes after the inserted declaration.
    QTest::newRow("head at the very end") << QByteArray("<head>") << "<head>\r\n" + meta;
    // A lone LF after the tag is kept as it is; only the inserted break is CR LF.
    QTest::newRow("lone LF after head") << QByteArray("<head>\nx") << "<head>\r\n" + meta + "\nx";
    // An empty "fixed" means no fix is expected: withCharsetDeclared gives no value when it finds
    // no real head tag.
    QTest::newRow("no head") << QByteArray("<html><body>x</body></html>") << QByteArray();
    QTest::newRow("head only in a comment") << QByteArray("<!--<head>-->x") << QByteArray();
}

void TestPageFacts::charsetFix()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, fixed);
    // The declaration is pinned to these exact bytes, so every expected page in charsetFix_data
    // depends on it.
    QCOMPARE(charsetDeclaration(),
             QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"));
    const std::optional<QByteArray> result = withCharsetDeclared(page);
    QCOMPARE(result.has_value(), !fixed.isEmpty());
    if (result) {
        QCOMPARE(*result, fixed);
        // Each fixed page must read back as declaring windows-1251, so the declaration is inserted
        // where readPageFacts will find it.
        QCOMPARE(readPageFacts(*result).charset, QByteArray("windows-1251"));
    }
}

void TestPageFacts::foreignCharacters_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("known");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    // The 128 bytes from 0x80 to 0xFF, that is, every byte above ASCII.
    QByteArray cyrillic;
    for (int b = 0x80; b < 0x100; ++b)
        cyrillic.append(char(b));
    QTest::newRow("every byte, windows-1251") << cyrillic << QByteArray("windows-1251") << true << -1 << 0;
    // Surrounding blanks and letter case do not stop the name from matching windows-1251.
    QTest::newRow("every byte, cp1251") << cyrillic << QByteArray(" CP1251 ") << true << -1 << 0;
    QTest::newRow("russian, utf-8") << kv::cp("ab Мир") << QByteArray("utf-8") << true << 3 << 3;
    // Ж is at offset 2 and ж at offset 6, so first is 2 and count is 2; count counts characters,
    // and first is the offset of the first one.
    QTest::newRow("russian, latin-1") << kv::cp("a Ж b ж") << QByteArray("iso-8859-1") << true << 2 << 2;
    QTest::newRow("russian, koi8-r") << kv::cp("Да") << QByteArray("koi8-r") << true << 0 << 2;
    QTest::newRow("ascii, utf-8") << QByteArray("<p>Hello</p>") << QByteArray("utf-8") << true << -1 << 0;
    // Windows-1252 has the no-break space where 1251 has it, but its euro sign elsewhere.
    QTest::newRow("shared by 1252") << QByteArray("\xA0\x88\x80") << QByteArray("windows-1252") << true << 1 << 2;
    // An unknown name gives knownCharset false and finds nothing: first is -1 and count is 0.
    QTest::newRow("unknown name") << kv::cp("Мир") << QByteArray("windows-1215") << false << -1 << 0;
}

void TestPageFacts::foreignCharacters()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, charset);
    QFETCH(bool, known);
    QFETCH(int, first);
    QFETCH(int, count);
    const ForeignCharacters found = charactersOutside(page, charset);
    QCOMPARE(found.knownCharset, known);
    QCOMPARE(found.first, qsizetype(first));
    QCOMPARE(found.count, qsizetype(count));
}

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestPageFacts)
#include "tst_pagefacts.moc"
