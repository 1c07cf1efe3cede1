// The package installation window against a real HTTP server on 127.0.0.1:
// downloads with their messages and shell-opens, the four text boxes filled
// from "C:\temp", and the clean-up batch file.
#include "platform/transfer/download.h"
#include "support/downloads.h"
#include "support/httpserver.h"
#include "support/testenv.h"
#include "windows/package_installation/packageinstallationwindow.h"
#include "windows/registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace kv;
using kv::test::HttpServer;
using kv::test::TestEnv;
using kv::test::readFile;
using kv::test::tempEntries;
using kv::test::tempFolder;
using Files = QMap<QString, QByteArray>;

namespace {

// Every expected URL and message below is built from this one host, and each server is routed to
// it, so changing the host needs no other edit here.
const QString host = QStringLiteral(KVARNIS_UPDATE_HOST);
// The order in which update() expects the four text files to be fetched; it walks this array to
// build the expected calls.
const char *const textFiles[] = {"RU", "RUa", "RUb", "RUc"};

QString url(const QString &path)
{
    return QStringLiteral("http://") + host + path;
}

QString archiveSuccess()
{
    // Compared character for character with what the window shows, so any change to the window's
    // wording must be copied here exactly.
    return QString::fromUtf8("Соединение с сервером <") + host + QString::fromUtf8("> = SUCCESFUL!");
}

QString textSuccess()
{
    return QString::fromUtf8("Информация успешно загружена с сервера <") + host + QStringLiteral(">");
}

QString failure(const QString &path)
{
    // The text ends with two spaces and then the full URL that failed, so each failing path gives
    // its own message.
    return QString::fromUtf8("Нет соединения с сервером <") + host
           + QString::fromUtf8(">, или отсутствует соединение с Internet.  ") + url(path);
}

// The calls a user notices, in order: boxes and shell-opens ("kind: text [mode]").
QStringList seen(const RecordingDesktopServices &services)
{
    QStringList shown;
    // Download calls are left out here; tests that need them read them through
    // textsOf("download").
    for (const RecordingDesktopServices::Call &call : services.calls) {
        // The mode is kept so a shown start can be told from a hidden one: opened() expects 1, the
        // delete button expects 0.
        if (call.kind == QStringLiteral("shell"))
            shown.append(QStringLiteral("shell: %1 %2").arg(call.text).arg(call.mode));
        else if (call.kind != QStringLiteral("download"))
            shown.append(call.kind + QStringLiteral(": ") + call.text);
    }
    return shown;
}

QString message(const QString &text)
{
    return QStringLiteral("message: ") + text;
}

QString error(const char *text)
{
    return QStringLiteral("error: ") + QString::fromLatin1(text);
}

QString opened(const char *file)
{
    // opened("codes.ZIP") gives "shell: C:\temp\codes.ZIP 1", the same shape seen() builds for a
    // shell call.
    return QStringLiteral("shell: C:\\temp\\%1 1").arg(QLatin1String(file));
}

// Writes each file (server path -> bytes) below the server's root folder.
QString serverRoot(const TestEnv &env, const Files &files)
{
    // The folder is made even for an empty map, so the "none" row of update() still gets a server
    // root.
    QDir().mkpath(env.path(QStringLiteral("server")));
    // Keys begin with "/", so "/hdd/DB/codes.zip" lands at "server/hdd/DB/codes.zip", the same
    // path the server is asked for.
    for (auto it = files.begin(); it != files.end(); ++it)
        env.write(QStringLiteral("server") + it.key(), it.value());
    return env.path(QStringLiteral("server"));
}

TForm11 *shownWindow()
{
    // The window comes from the registry rather than being built here; every test makes its
    // TestEnv before calling this.
    TForm11 *form = registry().Form11;
    form->showForm();
    return form;
}

void click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QList<TMemo *> memos(const TForm11 *form)
{
    // Same order as Label1 to Label4 in layout() and as the texts column of show_data().
    return {form->Memo1, form->Memo2, form->Memo3, form->Memo4};
}

QList<QByteArray> memoTexts(const TForm11 *form)
{
    // Raw bytes are kept, so "\r\n" against "\n" and a missing last break make a comparison fail.
    QList<QByteArray> texts;
    for (const TMemo *memo : memos(form))
        texts.append(memo->text());
    return texts;
}


} // namespace

class TestPackageInstallation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout();
    void loadOpensTheArchive();
    void loadFailure_data();
    void loadFailure();
    void update_data();
    void update();
    void show_data();
    void show();
    void readAppendsAfterTheText_data();
    void readAppendsAfterTheText();
    void manyLines();
    void deleteStartsBatchFileHidden_data();
    void deleteStartsBatchFileHidden();
    void buttonsWithoutCommand();
};

void TestPackageInstallation::layout()
{
    TestEnv env;
    TForm11 *form = shownWindow();
    QCOMPARE(form->windowTitle(), QStringLiteral("Компоненты: Установка компонента"));
    const QList<std::pair<QPushButton *, const char *>> captions = {
        {form->BitBtn1, "Загрузить"}, {form->BitBtn2, "Распаковать"}, {form->BitBtn3, "Установить"},
        {form->BitBtn4, "Обновить"},  {form->BitBtn5, "Откат"},       {form->BitBtn6, "Удалить"},
        {form->BitBtn7, "Запаковать"}, {form->BitBtn8, "Показать"}};
    for (const auto &[button, caption] : captions) {
        QCOMPARE(button->text(), QString::fromUtf8(caption));
        QVERIFY(button->isVisible());
    }
    const QList<std::pair<TLabel *, const char *>> labels = {{form->Label1, "Версия компонента:"},
                                                            {form->Label2, "Дата упаковки:"},
                                                            {form->Label3, "Содержание пакетов:"},
                                                            {form->Label4, "Описание:"}};
    // Label i is paired with memo i: each box's accessible name equals its label's caption, and
    // every box starts empty.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(labels[i].first->caption(), QString::fromUtf8(labels[i].second));
        QCOMPARE(labels[i].first->font().pixelSize(), 16);
        QCOMPARE(memos(form)[i]->accessibleName(), QString::fromUtf8(labels[i].second));
        QCOMPARE(memos(form)[i]->text(), QByteArray());
    }
    // Button1 to Button8 exist but stay hidden; the tests below press Button2 and Button8 through
    // click() because a hidden button cannot take a mouse click.
    for (QPushButton *hidden : {form->Button1, form->Button2, form->Button3, form->Button4, form->Button5,
                                form->Button6, form->Button7, form->Button8})
        QVERIFY(!hidden->isVisible());
}

void TestPackageInstallation::loadOpensTheArchive()
{
    TestEnv env;
    QDir().mkpath(tempFolder(env));
    // The size is passed explicitly, so the zero byte is part of the archive rather than ending
    // it.
    const QByteArray archive("PK\x03\x04 archive bytes \x00\xFF", 20);
    // The server has ".zip" in lower case, while the stored copy is checked as "codes.ZIP" in
    // C:\temp.
    HttpServer server(serverRoot(env, {{QStringLiteral("/hdd/DB/codes.zip"), archive}}), QStringLiteral("serve"));
    QVERIFY(server.isRunning());
    server.routeHost(host);
    TForm11 *form = shownWindow();
    // While the message is open, the archive is stored and not yet opened.
    env.services.whileModal = [&](const RecordingDesktopServices::Call &) {
        QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/codes.ZIP")), archive);
        QVERIFY(env.services.callsOf(QStringLiteral("shell")).isEmpty());
    };
    click(form->BitBtn1);
    // The message comes first and the shell-open second, and the open has mode 1.
    QCOMPARE(seen(env.services), (QStringList{message(archiveSuccess()), opened("codes.ZIP")}));
    // Exactly one request, for the lower-case path: a successful load is not fetched again.
    QCOMPARE(env.services.textsOf(QStringLiteral("download")), QStringList{url(QStringLiteral("/hdd/DB/codes.zip"))});
}

void TestPackageInstallation::loadFailure_data()
{
    QTest::addColumn<QString>("mode"); // empty: nothing listens on the port
    QTest::addColumn<bool>("tempExists");
    QTest::newRow("404") << QStringLiteral("404") << true;
    QTest::newRow("500") << QStringLiteral("500") << true;
    QTest::newRow("truncated body") << QStringLiteral("truncate") << true;
    QTest::newRow("stalled server") << QStringLiteral("stall") << true;
    // A byte every 1.5 s: never a long enough pause for a stall, but far below the floor.
    QTest::newRow("trickling server") << QStringLiteral("trickle:1.5") << true;
    // An empty mode starts no server; loadFailure() routes the host to a port where nothing
    // listens.
    QTest::newRow("dead port") << QString() << true;
    // The server works here; the only thing missing is the target folder.
    QTest::newRow("no C:\\temp") << QStringLiteral("serve") << false;
}

void TestPackageInstallation::loadFailure()
{
    QFETCH(QString, mode);
    QFETCH(bool, tempExists);
    TestEnv env;
    kv::test::ShortStall stall;
    // An earlier archive is put in place so the row can show that a failed download leaves it
    // untouched and adds no partial file.
    if (tempExists)
        env.write(QStringLiteral("drive_c/temp/codes.ZIP"), "earlier archive");
    // At the trickle row's 1.5 s per byte, these 4096 bytes would take about 6144 s to arrive, so
    // the download has to be given up long before it ends.
    const QString root = serverRoot(env, {{QStringLiteral("/hdd/DB/codes.zip"), QByteArray(4096, 'z')}});
    std::unique_ptr<HttpServer> server;
    if (mode.isEmpty()) {
        kv::test::routeHost(host, kv::test::deadPort());
    } else {
        server = std::make_unique<HttpServer>(root, mode);
        QVERIFY(server->isRunning());
        server->routeHost(host);
    }
    TForm11 *form = shownWindow();
    click(form->BitBtn1);
    // Every failure mode gives the same single message, with no shell-open.
    QCOMPARE(seen(env.services), QStringList{message(failure(QStringLiteral("/hdd/DB/codes.zip")))});
    if (tempExists) {
        QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/codes.ZIP")), QByteArray("earlier archive"));
        // Only the earlier archive remains: no partial or temporary file is left in C:\temp.
        QCOMPARE(tempEntries(env), QStringList{QStringLiteral("codes.ZIP")});
    } else {
        // The program never creates C:\temp.
        QVERIFY(!QFileInfo::exists(tempFolder(env)));
    }
    // Clears the shared download settings before the next row.
    downloadSettings().connectTo.clear();
}

void TestPackageInstallation::update_data()
{
    QTest::addColumn<QStringList>("served"); // the text files the server has
    QTest::newRow("all four") << QStringList{QStringLiteral("RU"), QStringLiteral("RUa"), QStringLiteral("RUb"),
                                             QStringLiteral("RUc")};
    // With nothing served, each of the four fetches gives its own failure message.
    QTest::newRow("none") << QStringList();
    // A failed download does not stop the later ones.
    QTest::newRow("first and third") << QStringList{QStringLiteral("RU"), QStringLiteral("RUb")};
}

void TestPackageInstallation::update()
{
    QFETCH(QStringList, served);
    TestEnv env;
    QDir().mkpath(tempFolder(env));
    Files files;
    // Each served name becomes a path such as "/hdd/text/RU.txt" with the body "RU text\r\n".
    for (const QString &name : served)
        files.insert(QStringLiteral("/hdd/text/%1.txt").arg(name), name.toLatin1() + " text\r\n");
    HttpServer server(serverRoot(env, files), QStringLiteral("serve"));
    QVERIFY(server.isRunning());
    server.routeHost(host);
    TForm11 *form = shownWindow();
    click(form->BitBtn4);

    QStringList expected;
    // For "first and third" this gives six entries: success and open for RU, failure for RUa,
    // success and open for RUb, failure for RUc.
    for (const char *name : textFiles) {
        const QString path = QStringLiteral("/hdd/text/%1.txt").arg(QLatin1String(name));
        if (served.contains(QLatin1String(name))) {
            expected << message(textSuccess()) << opened((QByteArray(name) + ".txt").constData());
            // Each served file is stored under the same name in C:\temp, byte for byte.
            QCOMPARE(readFile(tempFolder(env) + QStringLiteral("/%1.txt").arg(QLatin1String(name))),
                     QByteArray(name) + " text\r\n");
        } else {
            expected << message(failure(path));
        }
    }
    QCOMPARE(seen(env.services), expected);
}

void TestPackageInstallation::show_data()
{
    QTest::addColumn<bool>("tempExists");
    QTest::addColumn<Files>("files"); // in C:\temp
    QTest::addColumn<int>("presses");
    QTest::addColumn<QList<QByteArray>>("texts"); // of Memo1 ... Memo4 afterwards
    QTest::addColumn<QStringList>("errors");
    // show() puts this text in Memo1 before any press, so each row shows that the file's lines are
    // appended after it.
    const QByteArray typed("typed\r\n");
    const Files four{{QStringLiteral("RU.txt"), "ru 1\nru 2\n"},
                     {QStringLiteral("RUa.txt"), "a 1\r\na 2\r\n"},
                     {QStringLiteral("RUb.txt"), "b 1"},
                     {QStringLiteral("RUc.txt"), "c 1\n\nc 3\n"}};
    // No file is found, so only the first error appears; Memo1 keeps the typed text and the other
    // boxes stay empty.
    QTest::newRow("empty C:\\temp") << true << Files() << 1 << QList<QByteArray>{typed, {}, {}, {}}
                                    << QStringList{error("File not found.")};
    // Without the folder the error changes to "Invalid filename.".
    QTest::newRow("no C:\\temp") << false << Files() << 1 << QList<QByteArray>{typed, {}, {}, {}}
                                 << QStringList{error("Invalid filename.")};
    // Lone "\n" becomes "\r\n", a last line without a break gets one ("b 1" gives "b 1\r\n"), and
    // the empty line of RUc.txt is kept.
    QTest::newRow("all four") << true << four << 1
                              << QList<QByteArray>{typed + "ru 1\r\nru 2\r\n", "a 1\r\na 2\r\n", "b 1\r\n",
                                                   "c 1\r\n\r\nc 3\r\n"}
                              << QStringList();
    // A second press appends the same lines again rather than replacing them.
    QTest::newRow("pressed twice") << true << four << 2
                                   << QList<QByteArray>{typed + "ru 1\r\nru 2\r\nru 1\r\nru 2\r\n",
                                                        "a 1\r\na 2\r\na 1\r\na 2\r\n", "b 1\r\nb 1\r\n",
                                                        "c 1\r\n\r\nc 3\r\nc 1\r\n\r\nc 3\r\n"}
                                   << QStringList();
    // An error ends the whole command: the boxes after the failing one stay.
    Files withoutThird = four;
    withoutThird.remove(QStringLiteral("RUb.txt"));
    QTest::newRow("third missing") << true << withoutThird << 1
                                   << QList<QByteArray>{typed + "ru 1\r\nru 2\r\n", "a 1\r\na 2\r\n", {}, {}}
                                   << QStringList{error("File not found.")};
}

void TestPackageInstallation::show()
{
    QFETCH(bool, tempExists);
    QFETCH(Files, files);
    QFETCH(int, presses);
    QFETCH(QList<QByteArray>, texts);
    QFETCH(QStringList, errors);
    TestEnv env;
    if (tempExists)
        QDir().mkpath(tempFolder(env));
    for (auto it = files.begin(); it != files.end(); ++it)
        env.write(QStringLiteral("drive_c/temp/") + it.key(), it.value());
    TForm11 *form = shownWindow();
    // Set before the first press, so the appended lines can be told apart from what was already
    // there.
    form->Memo1->setText("typed\r\n");
    for (int i = 0; i < presses; ++i)
        click(form->BitBtn8);
    QCOMPARE(memoTexts(form), texts);
    QCOMPARE(seen(env.services), errors);
    // Showing the files never creates C:\temp.
    QVERIFY(tempExists || !QFileInfo::exists(tempFolder(env)));
}

void TestPackageInstallation::readAppendsAfterTheText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("empty box") << QByteArray() << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
    // When the box does not end in a break, one is put before the file's lines, and the last line
    // then gets none: "typed" and "a\nb\n" give "typed\r\na\r\nb".
    QTest::newRow("text without a final break") << QByteArray("typed") << QByteArray("a\nb\n")
                                                << QByteArray("typed\r\na\r\nb");
    // No break is added either, so the text stays exactly "typed".
    QTest::newRow("empty file adds nothing") << QByteArray("typed") << QByteArray() << QByteArray("typed");
    QTest::newRow("lf and crlf give the same lines") << QByteArray() << QByteArray("a\r\nb\nc")
                                                     << QByteArray("a\r\nb\r\nc\r\n");
    // "a\rb\n" gives "ab\r\n": the lone "\r" is removed and the two halves join.
    QTest::newRow("lone cr dropped") << QByteArray() << QByteArray("a\rb\n") << QByteArray("ab\r\n");
    // The literal is split so that "\x1a" is not read together with "b" as one escape. Traced:
    // "a\x1ab" keeps only "a", "c" stays, and the line "\x1ad" yields no line at all.
    QTest::newRow("eof mark") << QByteArray() << QByteArray("a\x1a" "b\nc\n\x1a" "d\n") << QByteArray("a\r\nc\r\n");
    // A text box ends at a zero byte; the next line still gets a line of its own.
    QTest::newRow("zero byte in a line") << QByteArray() << QByteArray("a\0b\nc\nd\n", 9)
                                         << QByteArray("a\r\nc\r\nd\r\n");
}

void TestPackageInstallation::readAppendsAfterTheText()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, after);
    TestEnv env;
    env.write(QStringLiteral("drive_c/temp/RU.txt"), file);
    TForm11 *form = shownWindow();
    form->Memo1->setText(before);
    // Button2 is hidden, so it is pressed through click(); it reads RU.txt into Memo1.
    form->Button2->click();
    QCOMPARE(form->Memo1->text(), after);
}

void TestPackageInstallation::manyLines()
{
    TestEnv env;
    QByteArray file;
    QByteArray expected;
    // 100000 lines, each turned from "line N\n" into "line N\r\n", so both line count and
    // conversion are checked on a large file.
    for (int i = 0; i < 100000; ++i) {
        const QByteArray line = "line " + QByteArray::number(i);
        file += line + '\n';
        expected += line + "\r\n";
    }
    env.write(QStringLiteral("drive_c/temp/RUc.txt"), file);
    TForm11 *form = shownWindow();
    // Button8 is hidden as well; it reads RUc.txt into Memo4.
    form->Button8->click();
    QCOMPARE(form->Memo4->text(), expected);
}

void TestPackageInstallation::deleteStartsBatchFileHidden_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("present") << true;
    QTest::newRow("missing") << false;
}

void TestPackageInstallation::deleteStartsBatchFileHidden()
{
    QFETCH(bool, present);
    TestEnv env;
    if (present)
        env.write(QStringLiteral("bin/delcodes.bat"), "del C:\\temp\\codes.ZIP\r\n");
    TForm11 *form = shownWindow();
    click(form->BitBtn6);
    // The same single hidden start (mode 0) is expected whether or not the batch file exists, with
    // the relative path as written.
    QCOMPARE(seen(env.services), QStringList{QStringLiteral("shell: bin\\delcodes.bat 0")});
}

void TestPackageInstallation::buttonsWithoutCommand()
{
    TestEnv env;
    env.write(QStringLiteral("drive_c/temp/RU.txt"), "ru\n");
    TForm11 *form = shownWindow();
    form->Memo3->setText("typed");
    // These four buttons (unpack, install, roll back, pack) are expected to do nothing.
    for (QPushButton *button : {form->BitBtn2, form->BitBtn3, form->BitBtn5, form->BitBtn7})
        click(button);
    // calls, unlike seen(), includes downloads, so this also proves nothing was fetched.
    QVERIFY(env.services.calls.isEmpty());
    QCOMPARE(memoTexts(form), (QList<QByteArray>{{}, {}, "typed", {}}));
    // RU.txt is still the only entry: nothing was read into a box, and nothing was written or
    // removed.
    QCOMPARE(tempEntries(env), QStringList{QStringLiteral("RU.txt")});
}

QTEST_MAIN(TestPackageInstallation)
#include "tst_packageinstallation.moc"
