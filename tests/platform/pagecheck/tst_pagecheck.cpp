// "Проверить страницу": libtidy's findings in Russian with their line and
// character, the checks of the program's own, and a cancelled check.
#include "platform/pagecheck/pagecheck.h"
#include "support/testenv.h"
#include "text/codepage.h"

#include <QTest>

using namespace kv;


namespace {

// A page that is right but for the lines of its body (bytes of the code
// page), which start on line 8.
QByteArray pageWithBody(const QByteArray &body)
{
    return kv::test::crlfLines({"<!DOCTYPE html>", "<html>", "<head>", "<meta charset=\"windows-1251\">",
                                "<title>Проверка</title>", "</head>", "<body>"})
           + body + "\r\n" + kv::test::crlfLines({"</body>", "</html>"});
}

// Findings as their display text, in the order the result holds them, so a whole list compares in
// one step.
QStringList shown(const PageCheckResult &result)
{
    QStringList lines;
    for (const PageFinding &finding : result.findings)
        lines.append(finding.display());
    return lines;
}

} // namespace

class TestPageCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tidyFindingsInRussian_data();
    void tidyFindingsInRussian();
    void ownChecks_data();
    void ownChecks();
    void pageFullOfCyrillicIsRight();
    void untranslatedCodeStaysRussian();
    void manyFindingsAreCounted();
    void cancelledCheckFindsNothing();
};

void TestPageCheck::tidyFindingsInRussian_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("findings");
    // The expected findings are UTF-8 literals turned into QString, while the body goes through
    // kv::cp to become bytes of the code page before pageWithBody wraps it.
    const auto row = [](const char *name, const char *body, std::initializer_list<const char *> findings) {
        QStringList expected;
        for (const char *finding : findings)
            expected.append(QString::fromUtf8(finding));
        QTest::newRow(name) << pageWithBody(kv::cp(body)) << expected;
    };
    // Columns count characters, not bytes: "<p>" is 3 and "Текст " is 6, so <b> starts at column
    // 10.
    row("unclosed b", "<p>Текст <b>жирный</p>", {"Строка 8, символ 10: нет закрывающего тэга </b> перед </p>"});
    row("crossed tags", "<p><b><i>Текст</b></i></p>",
        {"Строка 8, символ 7: закрывающий тэг </b> не на своём месте: тэги закрывают в обратном порядке",
         "Строка 8, символ 19: не хватает тэга <i>", "Строка 8, символ 19: пустой тэг <i>: в нём ничего нет"});
    row("wrong end tag", "<h1>Заголовок</h2>",
        {"Строка 8, символ 1: нет закрывающего тэга </h1> перед </h2>", "Строка 8, символ 14: здесь лишний тэг </h2>"});
    row("stray end tag", "<p>Текст</div>", {"Строка 8, символ 9: здесь лишний тэг </div>"});
    row("not in the standard", "<blink>мигает</blink>", {"Строка 8, символ 1: тэга <blink> нет в стандарте HTML"});
    row("unknown tag", "<foo>тэг</foo>",
        {"Строка 8, символ 1: неизвестный тэг <foo>", "Строка 8, символ 1: здесь лишний тэг <foo>",
         "Строка 8, символ 9: здесь лишний тэг </foo>"});
    row("picture without alt", "<img src=\"a.gif\">", {"Строка 8, символ 1: у тэга <img> нет атрибута alt"});
    // "<p>AT" is 5 characters, so &T is at 6; "<p>AT&T " is 8, so &copy is at 9; "<p>AT&T &copy "
    // is 14, so &nbsp is at 15.
    row("ampersand and semicolons", "<p>AT&T &copy &nbsp</p>",
        {"Строка 8, символ 6: неизвестная ссылка «&T»; сам знак & пишут как &amp;",
         "Строка 8, символ 9: после «&copy» нет точки с запятой",
         "Строка 8, символ 15: после «&nbsp» нет точки с запятой"});
    row("obsolete center", "<center>Центр</center>", {"Строка 8, символ 1: тэг <center> устарел: в HTML5 его нет"});
    row("attribute not in html5", "<p align=\"center\">Абзац</p>",
        {"Строка 8, символ 1: атрибут align у тэга <p> не допускается в HTML5"});
    row("repeated attribute, Cyrillic value", "<p title=\"раз\" title=\"два\">Повтор</p>",
        {"Строка 8, символ 1: у тэга <p> атрибут title повторяется, значение «раз» не действует"});
    row("backslash in an address", "<a href=\"C:\\Мои документы\\a.html\">ссылка</a>",
        {"Строка 8, символ 1: в адресе у тэга <a> обратная косая черта «\\»: в адресах пишут «/»",
         "Строка 8, символ 1: в адресе у тэга <a> есть недопустимые знаки (например, пробел)",
         "Строка 8, символ 1: в адресе у тэга <a> есть недопустимые знаки"});
    // "<table>" is 7 characters, so the <td> that needs a row before it starts at column 8.
    row("missing row", "<table><td>ячейка</table>", {"Строка 8, символ 8: нет открывающего тэга <tr>"});
    row("text where it may not be", "<table><tr><td>а</td></tr>текст</table>",
        {"Строка 8, символ 27: текст нельзя ставить внутри <table>"});
    row("empty paragraph", "<p>", {"Строка 8, символ 1: пустой тэг <p>: в нём ничего нет"});
    row("quote left open", "<p class=\"x>кавычка</p>", {"Строка 11, символ 1: страница кончилась посреди тэга <p>"});
    // A tab is one character: columns count what the page editor shows.
    row("after tabs", "\t\t<b>табуляция</b></i>", {"Строка 8, символ 19: здесь лишний тэг </i>"});
    // An empty body leaves a right page, so no findings are expected.
    row("after the body", "", {});
}

void TestPageCheck::tidyFindingsInRussian()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, findings);
    const PageCheckResult result = checkPage(page);
    QCOMPARE(shown(result), findings);
    // total counts every finding, kept or not; these rows stay below the cap, so it equals the
    // list's length, and every finding here comes from tidy.
    QCOMPARE(result.total, qsizetype(findings.size()));
    for (const PageFinding &finding : result.findings)
        QCOMPARE(finding.kind, PageFinding::Kind::Tidy);
}

void TestPageCheck::ownChecks_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("findings");
    QTest::newRow("the default page")
        << kv::test::crlfLines({"<html>", "<head>", "<title>Заголовок окна</title>", "</head>", "<body>",
                                "Здравствуйте, это моя первая страница.", "<br>", "Добро пожаловать!", "</body>", "</html>"})
        << QStringList{QStringLiteral("Строка 1, символ 1: нет объявления <!DOCTYPE> в начале страницы"),
                       QStringLiteral("Строка 2, символ 1: не указана кодировка страницы: браузер может показать русские "
                                      "буквы неверно (кнопка «Добавить» укажет её)")};
    // "Привет" has six Cyrillic letters, and kv::cp gives them bytes of the code page, not UTF-8:
    // one finding at the first letter carries the count of all six.
    QTest::newRow("empty title, utf-8 declared")
        << kv::cp("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title> </title></head><body>\r\n"
              "<p>Привет</p>\r\n</body></html>\r\n")
        << QStringList{QStringLiteral("Строка 2, символ 35: заголовок окна пуст: между <title> и </title> ничего нет"),
                       QStringLiteral("Строка 3, символ 4: знак «П» не записан в кодировке utf-8, указанной на странице: "
                                      "браузер покажет его неверно (таких знаков на странице: 6)")};
    // The missing title is told once, though tidy reports it too.
    QTest::newRow("no title, unknown charset")
        << kv::cp("<!DOCTYPE html>\r\n<html><head><meta charset=\"windows-1215\"></head><body>\r\n<p>Привет</p>\r\n"
              "</body></html>\r\n")
        << QStringList{QStringLiteral("Строка 2, символ 7: нет заголовка окна: на странице нет тэга <title>"),
                       QStringLiteral("Строка 2, символ 13: браузер не знает кодировку «windows-1215», указанную здесь")};
    // Bytes given as they stand, with no conversion: plain ASCII with no head, title or body tags.
    QTest::newRow("no head at all")
        << QByteArray("<!DOCTYPE html>\r\n<p>x</p>\r\n")
        << QStringList{QStringLiteral("Строка 1, символ 1: не указана кодировка страницы: браузер может показать русские "
                                      "буквы неверно (кнопка «Добавить» укажет её)"),
                       QStringLiteral("Строка 1, символ 1: нет заголовка окна: на странице нет тэга <title>"),
                       QStringLiteral("Строка 2, символ 1: не хватает тэга <body>")};
    // Byte 0x98 is reported by its decimal code, 152, since it stands for no printable character
    // in ISO-8859-1.
    QTest::newRow("latin-1 declared, a control byte")
        << QByteArray("<!DOCTYPE html>\r\n<html><head><meta charset=\"iso-8859-1\"><title>t</title></head><body>\r\n"
                      "<p>a\x98</p>\r\n</body></html>\r\n")
        << QStringList{QStringLiteral("Строка 3, символ 5: знак с кодом 152 не записан в кодировке iso-8859-1, указанной "
                                      "на странице: браузер покажет его неверно (таких знаков на странице: 1)")};
}

// Only the display texts are compared here, not the kinds or the total.
void TestPageCheck::ownChecks()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, findings);
    QCOMPARE(shown(checkPage(page)), findings);
}

void TestPageCheck::pageFullOfCyrillicIsRight()
{
    // Every byte above ASCII, in the code page the page declares: raw input,
    // so tidy takes none of them for broken UTF-8, and nothing is foreign.
    QByteArray all;
    // All 128 bytes from 0x80 to 0xFF, one after another.
    for (int b = 0x80; b < 0x100; ++b)
        all.append(char(b));
    QByteArray text = kv::cp("Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЛКА, ёлка. ");
    // The pangram repeated 50 times makes a long line of Cyrillic body text, and still no finding
    // is expected.
    const PageCheckResult result = checkPage(pageWithBody("<p>" + all + "\r\n" + text.repeated(50) + "</p>"));
    QCOMPARE(shown(result), QStringList());
    QCOMPARE(result.total, qsizetype(0));
}

void TestPageCheck::untranslatedCodeStaysRussian()
{
    // Code 99999 has no translation: the text falls back to a fixed Russian opening with the code,
    // and still carries the key and the library's own English text.
    const QString text = tidyMessageText(99999, {QStringLiteral("x")}, QStringLiteral("SOME_KEY"),
                                         QStringLiteral("something happened"));
    QVERIFY2(text.startsWith(QStringLiteral("замечание программы проверки без перевода, код 99999")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("SOME_KEY")));
    QVERIFY(text.contains(QStringLiteral("something happened")));
    // Without a key or text the same fallback opening still comes first.
    QVERIFY(tidyMessageText(99999, {}).startsWith(QStringLiteral("замечание")));
}

void TestPageCheck::manyFindingsAreCounted()
{
    QByteArray body;
    for (int i = 0; i < 1500; ++i)
        body += "</div>\r\n";
    const PageCheckResult result = checkPage(pageWithBody(body));
    QCOMPARE(result.findings.size(), qsizetype(MaxFindings));
    QCOMPARE(result.total, qsizetype(1500));
    QCOMPARE(result.findings.first().display(), QStringLiteral("Строка 8, символ 1: здесь лишний тэг </div>"));
    QCOMPARE(result.findings.last().line, 8 + MaxFindings - 1);
}

void TestPageCheck::cancelledCheckFindsNothing()
{
    WorkControl control;
    // Cancelled before the check starts: the result is flagged as cancelled and holds no findings,
    // though the page has a stray tag.
    control.cancel = true;
    const PageCheckResult result = checkPage(pageWithBody("</div>"), &control);
    QVERIFY(result.cancelled);
    QVERIFY(result.findings.isEmpty());
}

QTEST_GUILESS_MAIN(TestPageCheck)
#include "tst_pagecheck.moc"
