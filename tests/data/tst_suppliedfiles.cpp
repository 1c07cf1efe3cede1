// The files supplied beside the program, as the build lays them out for a
// working folder: texts in the program's code page, every fixed file the
// program opens, help files that are real compiled help and explain the whole
// program, code files that make one page, and the system-information tool.
#include "platform/widgets/tform.h"
#include "platform/widgets/tmemo.h"
#include "support/testenv.h"
#include "text/filenames.h"
#include "windows/main/mainwindow.h"
#include "windows/registry.h"
#include "windows/tips/tipswindow.h"

#include "supplied.h"

#include <QAbstractButton>
#include <QAction>
#include <QScrollBar>
#include <QSet>
#include <QStringDecoder>
#include <QTextDocument>

using namespace kv;
using namespace kv::test::supplied;
using kv::test::TestEnv;

namespace {

// Why the checks of the compiled help skip in a build without it.
constexpr const char *helpNotBuilt = "the help files are not built (configured with KVARNIS_BUILD_HELP=OFF)";

// The pages of a help project: the names of its [FILES] section.
QStringList helpPages(const QString &project)
{
    // Collects the page names by scanning the project line by line: any line starting with '['
    // opens a section, and only the non-blank lines under [FILES] are taken. Trimming also drops a
    // trailing '\r', so a project with CRLF line ends gives the same names. A project without
    // [FILES] gives an empty list.
    QStringList pages;
    bool inFiles = false;
    for (const QString &line : QString::fromUtf8(readFile(project)).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'['))
            inFiles = trimmed == QStringLiteral("[FILES]");
        else if (inFiles && !trimmed.isEmpty())
            pages.append(trimmed);
    }
    return pages;
}

QString helpSources(const QString &name)
{
    // The source folder of one help file, e.g. "help" gives <sources>/data/help/help, which holds
    // help.hhp and the pages it names.
    return sourceDir() + QStringLiteral("/data/help/") + name;
}

// What a reader sees of the help's pages: their text with the tags gone and
// the entities read.
QString helpText(const QString &name)
{
    // Pages are read in the order the project lists them and joined with a newline, so the last
    // word of one page never runs into the first word of the next.
    QString text;
    for (const QString &page : helpPages(helpSources(name) + u'/' + name + QStringLiteral(".hhp"))) {
        QTextDocument document;
        // QTextDocument drops the tags and turns entities into characters, so "&lt;html&gt;" in a
        // page reads as "<html>".
        document.setHtml(QString::fromUtf8(readFile(helpSources(name) + u'/' + page)));
        text += document.toPlainText() + u'\n';
    }
    // simplified() collapses every run of whitespace to one space, so a caption broken over lines
    // in the HTML still matches the simplified caption it is compared with.
    return text.simplified();
}

} // namespace

class TestSuppliedFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textsAreWindows1251WithCrLf_data();
    void textsAreWindows1251WithCrLf();
    void everyFixedFileTheProgramOpensIsThere_data();
    void everyFixedFileTheProgramOpensIsThere();
    void helpFilesAreCompiledFromTheirPages_data();
    void helpFilesAreCompiledFromTheirPages();
    void helpExplainsEveryWindowAndCommand();
    void helpOptionsExplainsTheTagsOfThePage_data();
    void helpOptionsExplainsTheTagsOfThePage();
    void codeFilesMakeOnePage();
    void tipsFitTheTipsBox_data();
    void tipsFitTheTipsBox();
    void tavrelReportsTheSystem();
};

// Every later check reads the staged folder or the source tree, so a missing one stops the run
// here with the path in the message.
void TestSuppliedFiles::initTestCase()
{
    QVERIFY2(QFileInfo(stagedDir()).isDir(), qPrintable(stagedDir()));
    QVERIFY2(QFileInfo(sourceDir() + QStringLiteral("/data/CMakeLists.txt")).isFile(), qPrintable(sourceDir()));
}

void TestSuppliedFiles::textsAreWindows1251WithCrLf_data()
{
    QTest::addColumn<QString>("file");
    int texts = 0;
    // One row per .txt or .bat file below the staged folder, with the suffix compared in any case
    // and the row named by the relative path.
    for (const QString &file : filesBelow(stagedDir())) {
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == QStringLiteral("txt") || suffix == QStringLiteral("bat")) {
            QTest::newRow(qPrintable(file)) << file;
            ++texts;
        }
    }
    // Eleven tips, ten code files and their default copies, five batch files.
    QCOMPARE(texts, 36);
}

void TestSuppliedFiles::textsAreWindows1251WithCrLf()
{
    QFETCH(QString, file);
    const QByteArray bytes = readFile(stagedDir() + u'/' + file);
    // An empty file would pass every byte check below, so it is refused first.
    QVERIFY(!bytes.isEmpty());

    // The decoder must know the code page; a decoding error or a replacement character means a
    // byte the code page cannot read.
    QStringDecoder decoder("windows-1251");
    QVERIFY(decoder.isValid());
    const QString text = decoder.decode(bytes);
    QVERIFY(!decoder.hasError());
    QVERIFY(!text.contains(QChar::ReplacementCharacter));

    // Below 0x20 only CR, LF and tab may occur. Every CR must be followed by LF and every LF
    // preceded by CR: for "a\nb" the check fails at 1 with "lone LF".
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        // 0x98 is the one byte the code page leaves without a character.
        QVERIFY2(b >= 0x20 || b == '\r' || b == '\n' || b == '\t', qPrintable(QStringLiteral("control byte at %1").arg(i)));
        QVERIFY2(b != 0x98, qPrintable(QStringLiteral("byte 0x98 at %1").arg(i)));
        if (b == '\r')
            QVERIFY2(i + 1 < bytes.size() && bytes.at(i + 1) == '\n', qPrintable(QStringLiteral("lone CR at %1").arg(i)));
        if (b == '\n')
            QVERIFY2(i > 0 && bytes.at(i - 1) == '\r', qPrintable(QStringLiteral("lone LF at %1").arg(i)));
    }
    // The last line must be ended too, so a file ending in "...text" without CRLF fails.
    QVERIFY(bytes.endsWith("\r\n"));
}

void TestSuppliedFiles::everyFixedFileTheProgramOpensIsThere_data()
{
    // Names as the program spells them. Left out are the files the program
    // writes itself ("Web.html", "Code.html") or downloads ("C:\temp\...").
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("program");
    // The program column is true only for Tavrel.exe, so only that row is checked for being
    // executable.
    for (const char *target : {"DELWEB.BAT", "help\\help.chm", "help\\helpOptions.chm", "bin\\delcodes.bat",
                               "update\\create.bat", "update\\extract.bat", "update\\recovery.bat"})
        QTest::newRow(target) << QString::fromLatin1(target) << false;
    QTest::newRow("Tavrel.exe") << QStringLiteral("Tavrel.exe") << true;
    // Ten numbered tips from help001 to help010, plus help01.
    for (const char *tip : {"help001", "help002", "help003", "help004", "help005", "help006", "help007", "help008",
                            "help009", "help010", "help01"}) {
        const QString name = QStringLiteral("help\\info\\%1.txt").arg(QLatin1String(tip));
        QTest::newRow(qPrintable(name)) << name << false;
    }
    // Two rows per number, twenty in all; both spellings must resolve to an existing file in the
    // copied folder.
    for (int n = 1; n <= 10; ++n) {
        // The package configuration window spells them "Code", the component
        // installation window "code".
        for (const char *spelling : {"update\\Code%1.txt", "update\\code%1.txt"}) {
            const QString name = QString::fromLatin1(spelling).arg(n);
            QTest::newRow(qPrintable(name)) << name << false;
        }
    }
}

void TestSuppliedFiles::everyFixedFileTheProgramOpensIsThere()
{
    QFETCH(QString, name);
    QFETCH(bool, program);
    // Without the compiled help the .chm rows skip rather than fail; every other row still runs.
    if (!KVARNIS_BUILD_HELP && name.endsWith(QStringLiteral(".chm")))
        QSKIP(helpNotBuilt);
    TestEnv env(false);
    QVERIFY(copyTree(stagedDir(), env.folder())); // what scripts/run does for build/work

    // The name is given as the program spells it, with backslashes, and whatever path resolve
    // returns must be a non-empty file.
    const QFileInfo file(fileNames::resolve(name));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    if (program)
        QVERIFY(file.isExecutable());
}

void TestSuppliedFiles::helpFilesAreCompiledFromTheirPages_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("help") << QStringLiteral("help");
    QTest::newRow("helpOptions") << QStringLiteral("helpOptions");
}

void TestSuppliedFiles::helpFilesAreCompiledFromTheirPages()
{
    QFETCH(QString, name);
    if (!KVARNIS_BUILD_HELP)
        QSKIP(helpNotBuilt);
    // A compiled help file begins with the signature "ITSF"; anything else is not compiled help.
    const QByteArray chm = readFile(stagedDir() + QStringLiteral("/help/") + name + QStringLiteral(".chm"));
    QVERIFY(chm.startsWith("ITSF"));

    const QString sources = helpSources(name);
    const QStringList pages = helpPages(sources + u'/' + name + QStringLiteral(".hhp"));
    QVERIFY(pages.contains(QStringLiteral("index.html")));
    // The compiled file's directory names every page, the contents and the index.
    for (const QString &page : pages + QStringList{QStringLiteral("toc.hhc"), QStringLiteral("index.hhk")})
        QVERIFY2(chm.contains('/' + page.toLatin1()), qPrintable(page));

    // Every link leads to a page of the file and to an anchor that page has.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(?:#([^\"]*))?\""));
    // Group 1 is the target page before any '#', group 2 the anchor after it. An empty target
    // means the page itself: href="#top" on index.html requires index.html to contain name="top".
    const QRegularExpression local(QStringLiteral("<param name=\"Local\" value=\"([^\"#]*)(?:#([^\"]*))?\">"));
    // Pages the contents file points to, gathered only from toc.hhc; the index is checked for its
    // links but adds nothing here.
    QSet<QString> contents;
    const auto check = [&](const QString &from, const QRegularExpressionMatch &m) {
        const QString target = m.captured(1).isEmpty() ? from : m.captured(1);
        QVERIFY2(pages.contains(target), qPrintable(from + QStringLiteral(" -> ") + target));
        if (!m.captured(2).isEmpty()) {
            const QString anchor = QStringLiteral("name=\"%1\"").arg(m.captured(2));
            QVERIFY2(QString::fromUtf8(readFile(sources + u'/' + target)).contains(anchor),
                     qPrintable(from + QStringLiteral(" -> ") + target + u'#' + m.captured(2)));
        }
    };
    for (const QString &page : pages) {
        const QString html = QString::fromUtf8(readFile(sources + u'/' + page));
        // Each page must declare windows-1251 as its charset.
        QVERIFY2(html.contains(QStringLiteral("charset=windows-1251")), qPrintable(page));
        for (const QRegularExpressionMatch &m : link.globalMatch(html))
            check(page, m);
    }
    for (const QString &file : {QStringLiteral("toc.hhc"), QStringLiteral("index.hhk")}) {
        for (const QRegularExpressionMatch &m : local.globalMatch(QString::fromUtf8(readFile(sources + u'/' + file)))) {
            check(file, m);
            if (file == QStringLiteral("toc.hhc"))
                contents.insert(m.captured(1));
        }
    }
    // And the contents reach every page.
    for (const QString &page : pages)
        QVERIFY2(contents.contains(page), qPrintable(page));
}

void TestSuppliedFiles::helpExplainsEveryWindowAndCommand()
{
    // The environment builds the program's windows; each window is shown before its buttons are
    // read.
    TestEnv env;
    const QString help = helpText(QStringLiteral("help"));
    QStringList captions;
    for (TForm *form : registry().forms()) {
        captions.append(form->windowTitle());
        form->showForm();
        // Only buttons visible within their window and with text that is not blank count as
        // captions.
        for (const QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            if (button->isVisibleTo(form) && !button->text().trimmed().isEmpty())
                captions.append(button->text());
        }
    }
    // Unlike the pictures test, menu titles count here too, since only separators and empty texts
    // are skipped.
    for (const QAction *item : registry().Form1->findChildren<QAction *>()) {
        if (!item->isSeparator() && !item->text().isEmpty())
            captions.append(item->text());
    }
    // More than 60 captions guards against an empty registry making the check pass.
    QVERIFY(captions.size() > 60);

    QStringList missing;
    for (const QString &caption : captions) {
        if (!help.contains(caption.simplified()))
            missing.append(caption);
    }
    // A caption met in several windows is reported once.
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
}

void TestSuppliedFiles::helpOptionsExplainsTheTagsOfThePage_data()
{
    // The tags and attributes of the program's default pages, fragments and colour tags.
    QTest::addColumn<QString>("term");
    for (const char *term : {"<html>", "</html>", "<head>", "</head>", "<title>", "</title>", "<body>", "</body>",
                             "text=", "bgcolor=", "<font>", "</font>", "color=", "<p>", "</p>", "align=", "justify", "<br>",
                             "<font color=\"#00F000\"></font>", "<font color=\"#C0C0C0\"></font>"})
        QTest::newRow(term) << QString::fromLatin1(term);
}

void TestSuppliedFiles::helpOptionsExplainsTheTagsOfThePage()
{
    QFETCH(QString, term);
    // Matched against the read text, so a term the page writes with entities still counts, and
    // each term must appear exactly as written, attribute quotes included.
    QVERIFY(helpText(QStringLiteral("helpOptions")).contains(term));
}

void TestSuppliedFiles::codeFilesMakeOnePage()
{
    // The code files are read from a copy of the staged folder, through the names the program
    // uses.
    TestEnv env(false);
    QVERIFY(copyTree(stagedDir(), env.folder()));

    // File N holds the N-th fragment of a page in document order.
    const QStringList opening = {QStringLiteral("html"), QStringLiteral("head"), QStringLiteral("title"),
                                 QStringLiteral("/head"), QStringLiteral("body"), QStringLiteral("font"), {}, {},
                                 QStringLiteral("/body"), QStringLiteral("/html")};
    // Group 1 is "/" for a closing tag and empty for an opening one, group 2 the tag name.
    const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)[^>]*>"));
    QByteArray page;
    for (int n = 1; n <= 10; ++n) {
        const QByteArray fragment = readFile(fileNames::resolve(QStringLiteral("update\\Code%1.txt").arg(n)));
        QVERIFY2(fragment.endsWith("\r\n"), qPrintable(QString::number(n)));
        // Each fragment must equal its copy in update/default byte for byte.
        QCOMPARE(readFile(fileNames::resolve(QStringLiteral("update\\default\\Code%1.txt").arg(n))), fragment);
        // Entries 7 and 8 of the opening list are empty, so fragments 7 and 8 may start with
        // anything; the others must start at offset 0 with the listed tag, e.g. fragment 4 with
        // "</head>".
        if (!opening.at(n - 1).isEmpty()) {
            // Latin-1 is enough here because the tags are plain ASCII; other characters do not
            // affect the match.
            const QRegularExpressionMatch first = tag.match(QString::fromLatin1(fragment));
            QVERIFY(first.hasMatch());
            QCOMPARE(first.captured(1) + first.captured(2).toLower(), opening.at(n - 1));
            QCOMPARE(first.capturedStart(), 0);
        }
        page += fragment;
    }

    // Joined they are one well-nested page: html holding head (with its
    // title) and then body, every element closed, only br left open.
    QStringList open;
    QStringList seenInHtml;
    // A stack of open elements. For "<html>\r\n<head>" the stack is [html] when head opens, so
    // head is recorded as a child of html.
    for (const QRegularExpressionMatch &m : tag.globalMatch(QString::fromLatin1(page))) {
        const QString name = m.captured(2).toLower();
        // br is never pushed, so it needs no closing tag, but it may only appear inside body.
        if (name == QStringLiteral("br")) {
            QVERIFY(open.contains(QStringLiteral("body")));
            continue;
        }
        if (m.captured(1).isEmpty()) {
            // A stack of one element means html alone is open, so the direct children of html end
            // up in seenInHtml, which must be exactly head and then body.
            if (open.size() == 1)
                seenInHtml.append(name);
            if (name == QStringLiteral("title"))
                QCOMPARE(open.value(open.size() - 1), QStringLiteral("head"));
            if (name == QStringLiteral("font") || name == QStringLiteral("p"))
                QVERIFY(open.contains(QStringLiteral("body")));
            open.append(name);
        } else {
            // A closing tag must match the innermost open element, so "</body>" while font is
            // still open fails with the tag in the message.
            QVERIFY2(!open.isEmpty() && open.last() == name, qPrintable(m.captured(0)));
            open.removeLast();
        }
    }
    QVERIFY(open.isEmpty());
    QCOMPARE(seenInHtml, (QStringList{QStringLiteral("head"), QStringLiteral("body")}));
    QVERIFY(page.startsWith("<html>\r\n"));
    QVERIFY(page.endsWith("</html>\r\n"));
}

void TestSuppliedFiles::tipsFitTheTipsBox_data()
{
    QTest::addColumn<QString>("tip");
    // One row per file in help/info, named by its file name.
    for (const QString &file : filesBelow(stagedDir() + QStringLiteral("/help/info")))
        QTest::newRow(qPrintable(file)) << file;
}

void TestSuppliedFiles::tipsFitTheTipsBox()
{
    // The tips window shows a tip in a box of 329 x 169 without scroll bars:
    // a tip must be readable whole there.
    QFETCH(QString, tip);
    TestEnv env;
    QVERIFY(copyTree(stagedDir(), env.folder()));
    TForm *window = registry().Form14;
    // A probe box the size of the tip box, with scroll bars on, so a tip too long for it gives the
    // vertical scroll bar a range.
    auto *box = new TMemo(window->client(), "TipProbe", QRect(0, 0, 329, 169));
    box->setScrollBars(true);
    box->loadLines(QStringLiteral("help\\info\\") + tip);
    window->showForm();
    // Lets the shown window lay out the box before its scroll bar is read.
    QCoreApplication::processEvents();
    // More than 40 characters shows the tip was actually loaded, not an empty box that would fit
    // trivially.
    QVERIFY(box->toPlainText().size() > 40);
    QCOMPARE(box->verticalScrollBar()->maximum(), 0);
    // The probe lives in the tips window, so it is removed before the next row.
    delete box;
}

void TestSuppliedFiles::tavrelReportsTheSystem()
{
    QProcess tavrel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tavrel.setProcessEnvironment(environment);
    // Offscreen lets the tool report the screen without a display.
    tavrel.start(stagedDir() + QStringLiteral("/Tavrel.exe"), {QStringLiteral("--print")});
    QVERIFY(tavrel.waitForFinished(60000));
    QCOMPARE(tavrel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tavrel.exitCode(), 0);

    const QStringList lines = QString::fromUtf8(tavrel.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QStringList titles;
    // Lines without a leading space are section titles; indented lines must have a label of more
    // than two characters before ": " and a value that is not blank after it.
    for (const QString &line : lines) {
        if (!line.startsWith(u' ')) {
            titles.append(line);
            continue;
        }
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        QVERIFY2(colon > 2 && !line.mid(colon + 2).trimmed().isEmpty(), qPrintable(line));
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("Операционная система"), QStringLiteral("Процессор"),
                                  QStringLiteral("Память"), QStringLiteral("Экран")}));
    // Exactly one total-memory line with digits and commas and a КБ, МБ or ГБ unit, such as "
    // Всего: 16,384 МБ".
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^  Всего: [0-9][0-9,]* [КМГ]Б$"))).size() == 1);
    // Exactly one line for the first screen giving width × height in pixels.
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^  Экран 1.*: [0-9]+ × [0-9]+ точек"))).size() == 1);
}

QTEST_MAIN(TestSuppliedFiles)
#include "tst_suppliedfiles.moc"
