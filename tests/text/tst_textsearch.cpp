// Finding and replacing in a text box's bytes, and its lines as the saved
// file has them.
#include "support/testenv.h"
#include "text/codepage.h"
#include "text/textsearch.h"

#include <QTest>

using namespace kv;


// QTest runs one slot per test, and each _data slot fills rows for the slot of the same name.
// ByteFinder searches code-page bytes; matchCase chooses between exact bytes and bytes folded
// through lowerCaseBytes.
class TestTextSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letterCase_data();
    void letterCase();
    void everyByteFindsItself();
    void findsWhatAPlainSearchFinds();
    void findsFromAndWraps_data();
    void findsFromAndWraps();
    void replaceAll_data();
    void replaceAll();
    void replaceAllOfManyMatchesKeepsEveryOtherByte();
    void cancelledReplacementGivesNothing();
    void lines_data();
    void lines();
    void linesAcrossLongStretches();
};

// kv::cp turns a literal into code-page bytes, one byte per letter, so found is a byte offset and
// -1 means no match. Without matchCase, Cyrillic letters fold with their capitals, including Ё,
// the Ukrainian Ї and І and the Serbian Ђ. Still, е and ё stay different letters, and a no-break
// space does not match a space.
void TestTextSearch::letterCase_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sought");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("found");
    QTest::newRow("latin") << QByteArray("One TWO three") << QByteArray("two") << false << 4;
    // Traced: П, р, и, в, е, т, the comma and the space take offsets 0 to 7, so МИР starts at 8.
    QTest::newRow("cyrillic") << kv::cp("Привет, МИР") << kv::cp("мир") << false << 8;
    QTest::newRow("cyrillic upper sought") << kv::cp("привет, мир") << kv::cp("ПРИВЕТ") << false << 0;
    QTest::newRow("yo") << kv::cp("ЁЛКА и ёлка") << kv::cp("ёлка") << false << 0;
    QTest::newRow("yo upper") << kv::cp("ёлка") << kv::cp("ЁЛКА") << false << 0;
    QTest::newRow("ukrainian i") << kv::cp("Їжак і Іван") << kv::cp("ЇЖАК І ІВАН") << false << 0;
    QTest::newRow("serbian") << kv::cp("Ђурђевак") << kv::cp("ЂУРЂЕВАК") << false << 0;
    QTest::newRow("with case") << kv::cp("Мир мир") << kv::cp("мир") << true << 4;
    QTest::newRow("with case, yo") << kv::cp("Ёлка") << kv::cp("ёлка") << true << -1;
    QTest::newRow("e is not yo") << kv::cp("елка") << kv::cp("ёлка") << false << -1;
    // Folding leaves digits and signs alone, and a=1 fails against A=2 because 1 and 2 differ, so
    // the first match is at offset 5.
    QTest::newRow("digits and signs") << QByteArray("a=1; A=2;") << QByteArray("A=2") << false << 5;
    // The literal is split after the 0xA0 escape so that c is not read as another hex digit.
    QTest::newRow("no-break space is no blank") << QByteArray("a b\xA0" "c") << QByteArray("b c") << false << -1;
    QTest::newRow("one letter") << kv::cp("абвГд") << kv::cp("г") << false << 3;
    QTest::newRow("one letter, case") << kv::cp("абвГд") << kv::cp("г") << true << -1;
    QTest::newRow("longer than text") << QByteArray("ab") << QByteArray("abc") << false << -1;
    // A sought text longer than the text, or an empty text, gives -1.
    QTest::newRow("empty text") << QByteArray() << QByteArray("a") << false << -1;
}

void TestTextSearch::letterCase()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sought);
    QFETCH(bool, matchCase);
    QFETCH(int, found);
    QCOMPARE(ByteFinder(sought, matchCase).indexIn(text), qsizetype(found));
}

// For each byte b from 1 to 255, an exact search of all bytes finds it at b - 1, and a folding
// search finds it as well. lowerCaseBytes maps b to the byte whose decoded character is the lower
// case of b's, so only letter pairs fold.
void TestTextSearch::everyByteFindsItself()
{
    // Every byte of the code page finds itself, with and without regard to
    // case, and the table folds only pairs of letters.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    for (int b = 1; b < 256; ++b) {
        const QByteArray one(1, char(b));
        QCOMPARE(ByteFinder(one, true).indexIn(all), qsizetype(b - 1));
        QVERIFY(ByteFinder(one, false).indexIn(all) >= 0);
        const unsigned char folded = lowerCaseBytes()[size_t(b)];
        QCOMPARE(fromCp1251(QByteArray(1, char(folded))), fromCp1251(one).toLower());
    }
    QCOMPARE(lowerCaseBytes()[0xA8], (unsigned char)0xB8); // Ё
    QCOMPARE(lowerCaseBytes()[0xC0], (unsigned char)0xE0); // А
    QCOMPARE(lowerCaseBytes()[0xDF], (unsigned char)0xFF); // Я
    QCOMPARE(lowerCaseBytes()[0x98], (unsigned char)0x98);
}

// A fixed seed and a linear congruential step give the same 20000-byte text on every run; bits 16
// and up of the state pick one of the 16 bytes in letters. For each sought text and both case
// modes, a reference scan compares every offset byte by byte, exactly or through the fold table,
// and ByteFinder must find the same list.
void TestTextSearch::findsWhatAPlainSearchFinds()
{
    // A long text of letters in both cases, so that matches fall at every
    // place of the sixteen-byte steps, against a byte by byte comparison.
    const QByteArray letters = kv::cp("аАбБёЁяЯzZ <>\r\n\u00A0");
    QByteArray text;
    quint32 state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        text.append(letters[(state >> 16) % letters.size()]);
    }
    const auto &fold = lowerCaseBytes();
    for (const char *utf8 : {"а", "Ё", "z", "аб", "ЁЁ", "я z", "АбБ", "<>\r", "ёЯz", "аааа", "\u00A0"}) {
        const QByteArray sought = kv::cp(utf8);
        for (const bool matchCase : {false, true}) {
            QList<qsizetype> expected;
            for (qsizetype at = 0; at + sought.size() <= text.size(); ++at) {
                bool same = true;
                for (qsizetype i = 0; i < sought.size() && same; ++i) {
                    const auto a = static_cast<unsigned char>(text[at + i]);
                    const auto b = static_cast<unsigned char>(sought[i]);
                    same = matchCase ? a == b : fold[a] == fold[b];
                }
                if (same)
                    expected.append(at);
            }
            QList<qsizetype> found;
            const ByteFinder finder(sought, matchCase);
            // Searching again from one past each match also finds overlapping matches, as "аааа"
            // can have, just as the reference does by trying every offset.
            for (qsizetype at = finder.indexIn(text); at >= 0; at = finder.indexIn(text, at + 1))
                found.append(at);
            // Each sought text must occur at least once, so the comparison is never between two
            // empty lists.
            QVERIFY2(!expected.isEmpty(), utf8);
            QVERIFY2(found == expected, utf8);
        }
    }
}

// In "кот, КОТ и Кот" the matches start at 0, 5 and 11. From 6 the next one is at 11. From 12, at
// the end or past it, nothing lies ahead, so the search wraps to 0 and reports wrapped. With no
// match at all, the result is -1 and not wrapped.
void TestTextSearch::findsFromAndWraps_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::addColumn<bool>("wrapped");
    const QByteArray text = kv::cp("кот, КОТ и Кот");
    QTest::newRow("from the start") << text << 0 << 0 << false;
    QTest::newRow("at a match") << text << 5 << 5 << false;
    QTest::newRow("after a match") << text << 6 << 11 << false;
    QTest::newRow("past the last") << text << 12 << 0 << true;
    QTest::newRow("at the end") << text << int(text.size()) << 0 << true;
    QTest::newRow("beyond the end") << text << int(text.size()) + 5 << 0 << true;
    QTest::newRow("only match behind") << kv::cp("кот и пёс") << 2 << 0 << true;
    QTest::newRow("none") << kv::cp("пёс") << 0 << -1 << false;
}

void TestTextSearch::findsFromAndWraps()
{
    QFETCH(QByteArray, text);
    QFETCH(int, from);
    QFETCH(int, found);
    QFETCH(bool, wrapped);
    const FoundText result = findWrapping(text, ByteFinder(kv::cp("кот"), false), from);
    QCOMPARE(result.position, qsizetype(found));
    QCOMPARE(result.wrapped, wrapped);
}

// Matches do not overlap: aa in aaaa is replaced twice. The replacement is not searched again, so
// replacing a by aa in ab gives aab once. An empty replacement deletes, and with no match the text
// comes back empty with a count of 0.
void TestTextSearch::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("sought");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("count");
    QTest::newRow("colour everywhere")
        << QByteArray("<font color=\"#FF0000\">a</font>\r\n<font color=\"#ff0000\">b</font>\r\n")
        << QByteArray("#FF0000") << false << QByteArray("#0000FF")
        << QByteArray("<font color=\"#0000FF\">a</font>\r\n<font color=\"#0000FF\">b</font>\r\n") << 2;
    // Without case, Кот, КОТ and the start of котёнок all match, and the bytes between matches,
    // ёнок included, are kept.
    QTest::newRow("cyrillic, case kept elsewhere") << kv::cp("Кот и КОТ, котёнок") << kv::cp("кот") << false << kv::cp("пёс")
                                                   << kv::cp("пёс и пёс, пёсёнок") << 3;
    QTest::newRow("with case") << kv::cp("Кот и кот") << kv::cp("кот") << true << kv::cp("пёс") << kv::cp("Кот и пёс") << 1;
    // Lone CR, LF and 0xA0 bytes pass through untouched, because replaceAll does not normalise
    // breaks.
    QTest::newRow("no-break space and lone CR kept") << QByteArray("a\xA0x\rx\nx\r\n\xA0") << QByteArray("x") << true
                                                    << QByteArray("yy") << QByteArray("a\xA0yy\ryy\nyy\r\n\xA0") << 3;
    QTest::newRow("no overlap") << QByteArray("aaaa") << QByteArray("aa") << true << QByteArray("b") << QByteArray("bb")
                                << 2;
    QTest::newRow("by nothing") << QByteArray("a-b-c") << QByteArray("-") << true << QByteArray() << QByteArray("abc")
                                << 2;
    QTest::newRow("longer replacement containing the text") << QByteArray("ab") << QByteArray("a") << true
                                                            << QByteArray("aa") << QByteArray("aab") << 1;
    QTest::newRow("none") << QByteArray("abc") << QByteArray("x") << true << QByteArray("y") << QByteArray() << 0;
}

// No cancel flag is passed, so the result must never be marked cancelled.
void TestTextSearch::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, sought);
    QFETCH(bool, matchCase);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, result);
    QFETCH(int, count);
    const ReplacedText replaced = kv::replaceAll(text, ByteFinder(sought, matchCase), replacement);
    QCOMPARE(replaced.text, result);
    QCOMPARE(replaced.count, qsizetype(count));
    QVERIFY(!replaced.cancelled);
}

// between holds 253 bytes: every byte but zero, Q and q. With the case-insensitive sought q, each
// 254-byte block has exactly one match, and 20000 blocks make 5,080,000 bytes. Each Q becomes two
// dashes, so every expected block is 255 bytes. done must end at the full text size.
void TestTextSearch::replaceAllOfManyMatchesKeepsEveryOtherByte()
{
    // Several megabytes, so the work passes its checks for "Отмена": every
    // byte of the code page but the sought one, between the matches.
    QByteArray between;
    for (int b = 1; b < 256; ++b)
        if (b != 'Q' && b != 'q')
            between.append(char(b));
    QByteArray text, expected;
    for (int i = 0; i < 20000; ++i) {
        text += between + "Q";
        expected += between + "--";
    }
    std::atomic<bool> cancel{false};
    std::atomic<qint64> done{0};
    const ReplacedText replaced = kv::replaceAll(text, ByteFinder("q", false), "--", &cancel, &done);
    QCOMPARE(replaced.count, qsizetype(20000));
    QVERIFY(replaced.text == expected);
    QCOMPARE(done.load(), qint64(text.size()));
}

// The text is "ab" repeated 2 << 20 = 2,097,152 times, or 4,194,304 bytes. The flag is set before
// the call, so replaceAll must give no partial result: cancelled, an empty text and a count of 0.
void TestTextSearch::cancelledReplacementGivesNothing()
{
    const QByteArray text = QByteArray("ab").repeated(2 << 20);
    std::atomic<bool> cancel{true};
    const ReplacedText replaced = kv::replaceAll(text, ByteFinder("b", true), "c", &cancel);
    QVERIFY(replaced.cancelled);
    QVERIFY(replaced.text.isEmpty());
    QCOMPARE(replaced.count, qsizetype(0));
}

void TestTextSearch::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("empty") << QByteArray() << 0 << QList<int>{0};
    QTest::newRow("crlf") << QByteArray("ab\r\ncd\r\n") << 2 << QList<int>{0, 4, 8};
    QTest::newRow("no final break") << QByteArray("ab\r\ncd") << 1 << QList<int>{0, 4};
    QTest::newRow("lone cr") << QByteArray("a\rb") << 1 << QList<int>{0, 2};
    QTest::newRow("lone lf") << QByteArray("a\nb") << 1 << QList<int>{0, 2};
    QTest::newRow("lf cr is two") << QByteArray("a\n\rb") << 2 << QList<int>{0, 2, 3};
    QTest::newRow("cr cr lf") << QByteArray("\r\r\n") << 2 << QList<int>{0, 1, 3};
    QTest::newRow("final cr") << QByteArray("x\r") << 1 << QList<int>{0, 2};
    // Breaks around the 16-byte steps of the quick count.
    QByteArray around = QByteArray(15, 'x') + "\r\n" + QByteArray(14, 'y') + "\r" + "\r\n" + "z\n";
    QTest::newRow("pairs across steps") << around << 4 << QList<int>{0, 17, 32, 34, 36};
}

// lineStart and linePositionOf must agree: each line's start maps back to that line at column 0.
// Asking for the line after the last one, or for a negative line, gives -1.
void TestTextSearch::lines()
{
    QFETCH(QByteArray, text);
    QFETCH(int, breaks);
    QFETCH(QList<int>, starts);
    QCOMPARE(lineBreaks(text), qsizetype(breaks));
    for (int line = 0; line < starts.size(); ++line) {
        QCOMPARE(lineStart(text, line), qsizetype(starts[line]));
        const LinePosition place = linePositionOf(text, starts[line]);
        QCOMPARE(place.line, qsizetype(line));
        QCOMPARE(place.column, qsizetype(0));
    }
    QCOMPARE(lineStart(text, starts.size()), qsizetype(-1));
    QCOMPARE(lineStart(text, -1), qsizetype(-1));
}

void TestTextSearch::linesAcrossLongStretches()
{
    // Lines of every length from 0 to 9000 bytes, with all three kinds of
    // break, against a plain count.
    QByteArray text;
    QList<qsizetype> starts{0};
    const char *const breaks[] = {"\r\n", "\r", "\n"};
    for (int i = 0; i < 300; ++i) {
        // Each line repeats one letter, cycling a to z, and the breaks cycle CR LF, CR, LF.
        text += QByteArray((i * 7919) % 9001, char('a' + i % 26));
        text += breaks[i % 3];
        starts.append(text.size());
    }
    text += "end";
    QCOMPARE(lineBreaks(text), qsizetype(300));
    for (int line = 0; line < starts.size(); ++line) {
        QCOMPARE(lineStart(text, line), starts[line]);
        const LinePosition place = linePositionOf(text, starts[line] + (line == 300 ? 2 : 0));
        QCOMPARE(place.line, qsizetype(line));
    }
    const LinePosition inside = linePositionOf(text, starts[150] + 5);
    QCOMPARE(inside.line, qsizetype(150));
    QCOMPARE(inside.column, qsizetype(5));
}

// QTEST_GUILESS_MAIN suffices because these tests use no widgets.
QTEST_GUILESS_MAIN(TestTextSearch)
#include "tst_textsearch.moc"
