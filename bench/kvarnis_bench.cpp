// Measures the program's own code against floors built in the same tree or
// standard tools, alternately, and prints the median ratio of each row.
//
//   kvarnis_bench [ROUNDS]        every row (QT_QPA_PLATFORM=offscreen)
//   kvarnis_bench --child MODE .. one measurement in a fresh process
#include "platform/desktop/desktopservices.h"
#include "platform/desktop/progressbox.h"
#include "platform/desktop/realdesktopservices.h"
#include "platform/liveview/liveview.h"
#include "platform/setup/desktopsetup.h"
#include "platform/setup/memory.h"
#include "platform/transfer/download.h"
#include "platform/widgets/tmemo.h"
#include "support/httpserver.h"
#include "support/recordingdesktopservices.h"
#include "text/codepage.h"
#include "text/filenames.h"
#include "text/textfile.h"
#include "windows/main/findbar.h"
#include "windows/main/mainwindow.h"
#include "windows/main/recovery.h"
#include "windows/package_installation/packageinstallationwindow.h"
#include "windows/page_check/pagecheckform.h"
#include "windows/registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace kv;

namespace {

constexpr qsizetype PageBytes = 20 * 1000 * 1000;
constexpr int PageLines = 400000;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A page of `lines` lines of Cyrillic and ASCII text, CR LF, about `bytes` long.
QByteArray makePage(qsizetype bytes, int lines)
{
    const QByteArray sample = kv::cp("<p>Здравствуйте, это моя страница: текст, ссылки и картинки.</p> ");
    const qsizetype perLine = bytes / lines - 2;
    QByteArray page;
    page.reserve(bytes + lines);
    for (int i = 0; i < lines; ++i) {
        for (qsizetype n = 0; n < perLine; n += sample.size())
            page.append(sample.constData(), std::min(sample.size(), perLine - n));
        page.append("\r\n");
    }
    return page;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Lets the event loop lay out and paint what is pending.
void settle(QWidget *w)
{
    w->repaint();
    QCoreApplication::processEvents();
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

// Runs a program to its end and returns the seconds it took. posix_spawn
// starts it without fork's copy-on-write marking of this process's memory,
// which would otherwise slow the next measurement in here.
double runProcess(const QString &program, const QStringList &args, QByteArray *output = nullptr, int highestExit = 0)
{
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString &a : args)
        storage.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        qFatal("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        qFatal("cannot start %s", qPrintable(program));
    ::close(pipeFds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double s = double(t.nsecsElapsed()) / 1e9;
    ::close(pipeFds[0]);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) > highestExit)
        qFatal("%s failed", qPrintable(program));
    if (output)
        *output = out;
    return s;
}

// A browser that shows the live view, as the page's script makes it: it
// takes the page, follows its change events and is told to reload. Plain
// sockets, read while the event loop runs, so the benchmark, like the
// program, starts without the network libraries.
class LiveBrowser
{
public:
    explicit LiveBrowser(const QString &address)
    {
        const QUrl url(address);
        m_port = quint16(url.port());
        m_prefix = url.path().toLatin1();
        m_host = "127.0.0.1:" + QByteArray::number(m_port);
    }
    ~LiveBrowser() { closeEvents(); }

    // Asks for the page as a reload does and follows its change events;
    // returns the seconds until the page's last byte came.
    double load()
    {
        closeEvents();
        QElapsedTimer t;
        t.start();
        const int fd = connectToServer();
        sendAll(fd, "GET " + m_prefix + " HTTP/1.1\r\nHost: " + m_host + "\r\n\r\n");
        QByteArray reply;
        qsizetype end = -1;
        qsizetype length = -1;
        while (end < 0 || reply.size() < end + 4 + length) {
            receive(fd, reply);
            if (end < 0 && (end = reply.indexOf("\r\n\r\n")) >= 0)
                length = QRegularExpression(QStringLiteral("Content-Length: (\\d+)")).match(QString::fromLatin1(reply.first(end))).captured(1).toLongLong();
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        ::close(fd);
        const QByteArray version = QRegularExpression(QStringLiteral("kvarnis-live=(\\d+)"))
                                       .match(QString::fromLatin1(reply.sliced(end, std::min<qsizetype>(reply.size() - end, 4096))))
                                       .captured(1).toLatin1();
        m_events = connectToServer();
        m_received.clear();
        sendAll(m_events, "GET " + m_prefix + "?kvarnis-live=" + version + " HTTP/1.1\r\nHost: " + m_host + "\r\n\r\n");
        while (!m_received.contains("\r\n\r\n"))
            receive(m_events, m_received);
        return s;
    }
    // Runs the event loop until the page's change events say "reload".
    void waitTold()
    {
        while (!m_received.contains("\ndata: "))
            receive(m_events, m_received);
    }

private:
    int connectToServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 && errno != EINPROGRESS)
            qFatal("cannot reach the live view");
        return fd;
    }
    static void sendAll(int fd, QByteArray bytes)
    {
        while (!bytes.isEmpty()) {
            const ssize_t n = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            if (n > 0)
                bytes.remove(0, n);
            else if (errno == EAGAIN || errno == ENOTCONN)
                QCoreApplication::processEvents();
            else
                qFatal("the live view closed the connection");
        }
    }
    // Takes what has come, else lets the program (the server) run once.
    static void receive(int fd, QByteArray &into)
    {
        char buffer[1 << 16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            into.append(buffer, n);
        else if (n == 0 || (errno != EAGAIN && errno != ENOTCONN))
            qFatal("the live view closed the connection");
        else
            QCoreApplication::processEvents();
    }
    void closeEvents()
    {
        if (m_events >= 0)
            ::close(m_events);
        m_events = -1;
    }

    quint16 m_port = 0;
    QByteArray m_prefix;
    QByteArray m_host;
    int m_events = -1;
    QByteArray m_received;
};

struct Row
{
    const char *work;
    const char *floor;
    double goal;
    std::function<double()> own;
    std::function<double()> base;
    // The goal is at most this many milliseconds more than the floor, not a ratio.
    bool added = false;
};

// --- children: one measurement each in a fresh process -------------------

class FirstFrame : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !done) {
            done = true;
            // Right after the first frame: the teardown is no part of start-up.
            QTimer::singleShot(0, qApp, [] { std::_Exit(0); });
        }
        return false;
    }
    bool done = false;
};

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    (void)status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

int child(const QString &mode, const QStringList &args)
{
    static RecordingDesktopServices quiet; // no boxes, no sounds, no browser
    setServices(&quiet);
    if (mode == QStringLiteral("startup-app")) {
        Registry::create();
        FirstFrame frame;
        registry().Form1->installEventFilter(&frame);
        registry().Form1->showForm();
        return QApplication::exec();
    }
    if (mode == QStringLiteral("startup-floor")) {
        QMainWindow window;
        auto *edit = new QPlainTextEdit(&window);
        window.setCentralWidget(edit);
        FirstFrame frame;
        window.installEventFilter(&frame);
        window.show();
        return QApplication::exec();
    }
    if (mode == QStringLiteral("memory-app")) {
        Registry::create();
        registry().Form1->showForm();
        QDir::setCurrent(args.value(0));
        fileNames::setWorkingFolder(args.value(0));
        registry().Form1->BitBtn5->click();
        settle(registry().Form1);
        std::printf("%ld\n", peakKilobytes());
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (mode == QStringLiteral("end-app") || mode == QStringLiteral("end-floor")) {
        // The end of the program by its main window, with the default page
        // changed a moment before (its journal is written at the end) or not.
        QDir::setCurrent(args.value(0));
        Registry::create();
        TForm1 &main = *registry().Form1;
        main.Timer1->stop();
        main.showForm();
        settle(&main);
        if (mode == QStringLiteral("end-app")) {
            main.Memo1->moveCursor(QTextCursor::End);
            QTest::keyClick(main.Memo1, Qt::Key_A);
        }
        QElapsedTimer t;
        QTimer::singleShot(0, &main, [&] {
            t.start();
            main.close();
        });
        QApplication::exec();
        std::printf("%.6f\n", double(t.nsecsElapsed()) / 1e9);
        std::fflush(stdout);
        std::_Exit(0);
    }
    if (mode == QStringLiteral("memory-floor")) {
        QMainWindow window;
        auto *edit = new QPlainTextEdit(&window);
        window.setCentralWidget(edit);
        window.show();
        QFile f(args.value(0) + QStringLiteral("/Code.txt"));
        (void)f.open(QIODevice::ReadOnly);
        QStringDecoder decode("windows-1251");
        edit->setPlainText(QString(decode(f.readAll())).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        settle(&window);
        std::printf("%ld\n", peakKilobytes());
        std::fflush(stdout);
        std::_Exit(0);
    }
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    kv::keepLargeBlocksForReuse(); // as the program does at start-up
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    kv::setUpDesktop(); // the face and Qt's translation, as the program at start-up
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QStringLiteral("--child"))
        return child(args.value(1), args.mid(2));

    const int rounds = args.value(0).toInt() > 0 ? args.value(0).toInt() : 5;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // The page's journals go to the benchmark's own state folder (and its children's).
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/state")));
    fileNames::setWorkingFolder(dir.path());
    QDir().mkpath(QStringLiteral("drive_c/temp"));
    fileNames::setDriveRoot(dir.path() + QStringLiteral("/drive_c"));
    RecordingDesktopServices quiet;
    setServices(&quiet);
    const QString self = QCoreApplication::applicationFilePath();

    std::fprintf(stderr, "preparing the pages...\n");
    const QByteArray page = makePage(PageBytes, PageLines);
    writeFile(QStringLiteral("Code.txt"), page);
    const QByteArray longLine = makePage(2 * 1000 * 1000, 1);
    writeFile(QStringLiteral("long.txt"), longLine);
    const QByteArray tipsPage = makePage(4 * 1000 * 1000, 100000); // 100,000 lines per file
    for (const char *name : {"RU.txt", "RUa.txt", "RUb.txt", "RUc.txt"})
        writeFile(QStringLiteral("drive_c/temp/") + QString::fromLatin1(name), tipsPage);
    const QString decoded = kv::viewOfText(page);
    // The same page behind a comment that is never closed: all of it is comment.
    const QByteArray brokenPage = "<!-- not closed\r\n" + page;
    QDir().mkpath(QStringLiteral("broken"));
    writeFile(QStringLiteral("broken/Code.txt"), brokenPage);
    const QString brokenDecoded = kv::viewOfText(brokenPage);

    Registry::create();
    TForm1 &main = *registry().Form1;
    main.showForm();
    QPlainTextEdit floorEdit;
    floorEdit.resize(main.Memo1->size());
    floorEdit.show();

    // A 200 MB download from a loopback server.
    const QByteArray big(200 * 1024 * 1024, 'k');
    QDir().mkpath(QStringLiteral("server/hdd/DB"));
    writeFile(QStringLiteral("server/hdd/DB/codes.zip"), big);
    const kv::test::HttpServer server(dir.path() + QStringLiteral("/server"), QStringLiteral("serve"));
    if (!server.isRunning())
        qFatal("the loopback server did not start");
    server.routeHost(QStringLiteral(KVARNIS_UPDATE_HOST));
    const int port = server.port();
    const QString url = QStringLiteral("http://" KVARNIS_UPDATE_HOST "/hdd/DB/codes.zip");
    const QString curlConnect = QStringLiteral(KVARNIS_UPDATE_HOST ":80:127.0.0.1:%1").arg(port);

    // The one number a measurement in a fresh process prints.
    const auto childNumber = [&](const QString &mode) {
        QByteArray out;
        runProcess(self, {QStringLiteral("--child"), mode, dir.path()}, &out);
        return out.trimmed().toDouble();
    };

    // A durable copy of the page's bytes, the floor of everything that writes
    // a page and flushes it to the disk.
    const auto durableCopy = [](const QString &to) {
        return runProcess(QStringLiteral("dd"), {QStringLiteral("if=Code.txt"), QStringLiteral("of=") + to, QStringLiteral("bs=1M"),
                                                 QStringLiteral("conv=fsync"), QStringLiteral("status=none")});
    };

    // Ten keystrokes at the end of the text, each shown before the next.
    const auto typeAtEnd = [](QPlainTextEdit *edit) {
        edit->moveCursor(QTextCursor::End);
        settle(edit);
        return seconds([&] {
            for (int i = 0; i < 10; ++i) {
                QTest::keyClick(edit, Qt::Key_A);
                settle(edit);
            }
        });
    };
    // Ten keystrokes inside the comment that opens the text.
    const auto typeInComment = [](QPlainTextEdit *edit) {
        QTextCursor cursor(edit->document());
        cursor.setPosition(4);
        edit->setTextCursor(cursor);
        settle(edit);
        return seconds([&] {
            for (int i = 0; i < 10; ++i) {
                QTest::keyClick(edit, Qt::Key_A);
                settle(edit);
            }
        });
    };
    // The rows in colour measure nothing unless the page editor shows colours.
    const auto inColour = [](TMemo *memo) {
        if (memo->document()->firstBlock().layout()->formats().isEmpty())
            qFatal("the page editor shows no colours");
    };
    // The page editor as the program starts: the default ten-line page.
    const QByteArray defaultPage = main.Memo1->text();
    // The page's journal, written with a page that differs from the last one each time.
    Recovery &recovery = *main.findChild<Recovery *>();
    // The page editor showing `text`, its journal written (on its own thread) before
    // anything is measured.
    const auto shown = [&](const QByteArray &text) {
        main.Memo1->setText(text);
        settle(&main);
        recovery.waitForWrites();
    };
    QByteArray otherPage = page;
    otherPage[0] = 'x';
    int journaled = 0;

    // "Живой просмотр", started as its menu item starts it (the server from
    // the module the build puts beside the program), with a browser that
    // follows it. A page set in the editor is first followed by the browser
    // once its change has been told, as after a reload.
    QLibrary liveModule(QStringLiteral(KVARNIS_BENCH_LIVEVIEW_MODULE));
    LiveView::setServerEntry(reinterpret_cast<StartLiveServer>(liveModule.resolve("kvarnisStartLiveServer")));
    std::unique_ptr<LiveBrowser> browser;
    const auto followed = [&](const QByteArray &text) {
        if (!browser) {
            main.NLiveView->click();
            browser = std::make_unique<LiveBrowser>(quiet.calls.last().text);
        }
        main.Memo1->setText(text);
        settle(&main);
        QTest::qWait(LiveView::PauseMilliseconds + 100);
        browser->load();
    };
    // Keystrokes at the end; the time from the last one, as it is typed,
    // until the browser is told.
    const auto lastKeyToTold = [&](const QByteArray &text) {
        followed(text);
        main.Memo1->moveCursor(QTextCursor::End);
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(main.Memo1, Qt::Key_A);
            settle(&main);
        }
        return seconds([&] {
            QTest::keyClick(main.Memo1, Qt::Key_A);
            settle(&main);
            browser->waitTold();
        });
    };
    // Ten keystrokes at the end, and a moment later than the pause.
    const auto typedAndPaused = [&](const QByteArray &text) {
        followed(text);
        typeAtEnd(main.Memo1);
        browser->waitTold();
    };
    const auto thePause = [] {
        return seconds([] {
            bool fired = false;
            QTimer::singleShot(LiveView::PauseMilliseconds, [&] { fired = true; });
            while (!fired)
                QCoreApplication::processEvents();
        });
    };
    writeFile(QStringLiteral("server/live.html"), page);

    // The page editor's own tools on the 20 MB page: a text found only on its
    // last line, a text on every line, and the check.
    const QByteArray lastLine = kv::cp("<p>Последняя строка</p>");
    const QByteArray findPage = page + lastLine + "\r\n";
    const auto showPage = [&](const QByteArray &text) {
        if (main.Memo1->text() != text)
            main.Memo1->setText(text);
        main.Memo1->moveCursor(QTextCursor::Start);
        settle(&main);
    };
    FindBar &findBar = *main.findBar();
    main.NReplace->click();
    // Where the last line's text stands in the page editor's view.
    const int lastLineAt = int(kv::viewOfText(findPage).indexOf(kv::fromCp1251(lastLine)));

    std::vector<Row> rows = {
        {"start-up to the main window's first frame", "bare Qt window with a QPlainTextEdit", 1.25,
         [&] {
             return runProcess(self, {QStringLiteral("--child"), QStringLiteral("startup-app")});
         },
         [&] {
             return runProcess(self, {QStringLiteral("--child"), QStringLiteral("startup-floor")});
         }},
        {"\"Загрузить код\" of a 20 MB, 400,000-line page", "QPlainTextEdit::setPlainText", 1.2,
         [&] {
             main.Memo1->clear();
             settle(&main);
             const double s = seconds([&] {
                 main.BitBtn5->click();
                 settle(&main);
             });
             inColour(main.Memo1);
             return s;
         },
         [&] {
             floorEdit.clear();
             settle(&floorEdit);
             return seconds([&] {
                 floorEdit.setPlainText(decoded);
                 settle(&floorEdit);
             });
         }},
        {"\"Загрузить код\" of that page in colour, a comment unclosed at its top", "QPlainTextEdit::setPlainText", 1.2,
         [&] {
             main.Memo1->clear();
             settle(&main);
             fileNames::setWorkingFolder(dir.path() + QStringLiteral("/broken"));
             const double s = seconds([&] { main.BitBtn5->click(); settle(&main); });
             fileNames::setWorkingFolder(dir.path());
             inColour(main.Memo1);
             return s;
         },
         [&] {
             floorEdit.clear();
             settle(&floorEdit);
             return seconds([&] {
                 floorEdit.setPlainText(brokenDecoded);
                 settle(&floorEdit);
             });
         }},
        {"byte path of load lines (read, normalise, decode)", "cp of the file, warm cache", 3.0,
         [&] {
             return seconds([&] {
                 const QByteArray b = loadBytes(QStringLiteral("Code.txt"), {TMemo::TextCapacity, TMemo::LineCapacity});
                 (void)kv::viewOfText(b);
             });
         },
         [&] {
             return runProcess(QStringLiteral("cp"), {QStringLiteral("Code.txt"), QStringLiteral("copy.txt")});
         }},
        {"\"Компилировать проект\" with that page (five files)", "five durable copies (dd conv=fsync)", 1.5,
         [&] {
             main.Memo1->setText(page);
             return seconds([&] { main.N31->click(); });
         },
         [&] {
             return seconds([&] {
                 for (int i = 0; i < 5; ++i)
                     durableCopy(QStringLiteral("copy%1.txt").arg(i));
             });
         }},
        {"journal of that page", "a durable copy of its bytes (dd conv=fsync)", 1.2,
         [&] {
             main.Memo1->setText(++journaled % 2 ? otherPage : page);
             return seconds([&] { recovery.writeNow(); });
         },
         [&] { return durableCopy(QStringLiteral("copy.txt")); }},
        {"journal of that page after a keystroke: window held up", "a durable copy of its bytes (dd conv=fsync)", 1.2,
         [&] {
             shown(page);
             main.Memo1->moveCursor(QTextCursor::End);
             QTest::keyClick(main.Memo1, ++journaled % 2 ? Qt::Key_A : Qt::Key_B);
             // What the pause does on the window's thread: the bytes rebuilt from the
             // view and handed over; the write goes on meanwhile, off the clock.
             const double s = seconds([&] { recovery.writeSoon(); });
             recovery.waitForWrites();
             return s;
         },
         [&] { return durableCopy(QStringLiteral("copy.txt")); }},
        {"end of the program, the default page changed (its journal)", "the same end, the page unchanged", 10,
         [&] { return childNumber(QStringLiteral("end-app")); }, [&] { return childNumber(QStringLiteral("end-floor")); }, true},
        {"one keystroke at the end of that page", "one keystroke in the default page", 2.0,
         [&] {
             shown(page);
             const double s = typeAtEnd(main.Memo1);
             inColour(main.Memo1);
             return s;
         },
         [&] {
             shown(defaultPage);
             return typeAtEnd(main.Memo1);
         }},
        {"ten keystrokes at the top of that page, in an unclosed comment", "ten keystrokes in the default page", 2.0,
         [&] {
             shown(brokenPage);
             const double s = typeInComment(main.Memo1);
             inColour(main.Memo1);
             return s;
         },
         [&] {
             shown(defaultPage);
             return typeAtEnd(main.Memo1);
         }},
        {"a 2 MB page on a single line, loaded and shown", "setPlainText of the same text", 1.3,
         [&] {
             main.Memo1->clear();
             settle(&main);
             return seconds([&] {
                 main.Memo1->loadLines(QStringLiteral("long.txt"));
                 settle(&main);
             });
         },
         [&] {
             floorEdit.clear();
             settle(&floorEdit);
             const QString t = kv::viewOfText(longLine);
             return seconds([&] {
                 floorEdit.setPlainText(t);
                 settle(&floorEdit);
             });
         }},
        {"\"Показать\" with four files of 100,000 lines", "load lines of the same bytes", 2.0,
         [&] {
             TForm11 &packages = *registry().Form11;
             for (TMemo *m : packages.findChildren<TMemo *>())
                 m->clear();
             packages.showForm();
             settle(&packages);
             const double s = seconds([&] { packages.findChild<TBitBtn *>(QStringLiteral("BitBtn8"))->click(); settle(&packages); });
             packages.closeForm();
             return s;
         },
         [&] {
             TMemo m(nullptr, "Memo1", {0, 0, 145, 145});
             m.show();
             return seconds([&] {
                 for (const char *name : {"RU.txt", "RUa.txt", "RUb.txt", "RUc.txt"}) {
                     m.loadLines(QStringLiteral("C:\\temp\\") + QString::fromLatin1(name));
                     settle(&m);
                 }
             });
         }},
        {"finding the last match from the top of the 20 MB page (\"Найти далее\")", "QByteArray::indexOf and one cursor move", 1.5,
         [&] {
             showPage(findPage);
             findBar.Edit1->QLineEdit::setText(QStringLiteral("последняя строка"));
             const double s = seconds([&] { main.NFindNext->click(); settle(&main); });
             if (main.Memo1->textCursor().selectedText() != QStringLiteral("Последняя строка"))
                 qFatal("not found");
             return s;
         },
         [&] {
             showPage(findPage);
             return seconds([&] {
                 if (findPage.indexOf(lastLine) < 0)
                     qFatal("not found");
                 QTextCursor cursor(main.Memo1->document());
                 cursor.setPosition(lastLineAt);
                 cursor.setPosition(lastLineAt + int(lastLine.size()), QTextCursor::KeepAnchor);
                 main.Memo1->setTextCursor(cursor);
                 main.Memo1->centerCursor();
                 settle(&main);
             });
         }},
        {"\"Заменить всё\" of 400,000 matches in the 20 MB page", "QByteArray::replace, then setPlainText of the result", 1.5,
         [&] {
             showPage(page);
             findBar.Edit1->QLineEdit::setText(QStringLiteral("страница"));
             findBar.Edit2->QLineEdit::setText(QStringLiteral("страничка"));
             const double s = seconds([&] { findBar.Button4->click(); settle(&main); });
             if (main.StatusBar1->simpleText() != QStringLiteral("Заменено: 400000"))
                 qFatal("replaced %s", qPrintable(main.StatusBar1->simpleText()));
             return s;
         },
         [&] {
             floorEdit.clear();
             settle(&floorEdit);
             return seconds([&] {
                 QByteArray replaced = page;
                 replaced.replace(kv::cp("страница"), kv::cp("страничка"));
                 floorEdit.setPlainText(kv::viewOfText(replaced));
                 settle(&floorEdit);
             });
         }},
        {"\"Проверить страницу\" on the 20 MB page, until its findings are shown", "tidy -e -q -raw of the same file", 1.2,
         [&] {
             showPage(page);
             return seconds([&] { main.NCheckPage->click(); settle(main.pageCheckForm()); });
         },
         // The tidy program reads the page as UTF-8 unless told -raw, and then
         // reports every Cyrillic byte: on this page that takes minutes.
         [&] {
             return runProcess(QStringLiteral("tidy"),
                               {QStringLiteral("-e"), QStringLiteral("-q"), QStringLiteral("-raw"), QStringLiteral("Code.txt")},
                               nullptr, 2);
         }},
        {"a 200 MB download from a loopback server", "curl -s -o of the same URL, then sync of the file", 1.15,
         // The program's own download: the transfer on its thread, the progress box shown, and
         // the file flushed to the disk before it replaces the earlier one, as every save is; so
         // the floor is a download that is on the disk too.
         [&] {
             RealDesktopServices real;
             return seconds([&] {
                 if (!real.download(url, QStringLiteral("C:\\temp\\codes.ZIP")))
                     qFatal("download failed");
             });
         },
         [&] {
             return runProcess(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--connect-to"), curlConnect,
                                                        QStringLiteral("-o"), QStringLiteral("curl.zip"), url})
                    + runProcess(QStringLiteral("sync"), {QStringLiteral("curl.zip")});
         }},
        // The live view's rows come after the others that type: once started, it follows the
        // page editor to the end.
        {"ten keystrokes at the end of that page, a live view open", "ten in the default page, a live view open", 2.0,
         [&] {
             followed(page);
             const double s = typeAtEnd(main.Memo1);
             browser->waitTold();
             return s;
         },
         [&] {
             followed(defaultPage);
             const double s = typeAtEnd(main.Memo1);
             browser->waitTold();
             return s;
         }},
        {"last keystroke to the live view's browser told to reload, default page", "the pause itself (a 500 ms timer)", 1.1,
         [&] { return lastKeyToTold(defaultPage); }, thePause},
        {"last keystroke to the live view's browser told to reload, 20 MB page", "the pause itself (a 500 ms timer)", 1.1,
         [&] { return lastKeyToTold(page); }, thePause},
        {"the live view's reload of the 20 MB page after typing, served whole", "\"Сохранить\" of it after the same typing", 1.2,
         [&] {
             typedAndPaused(page);
             return browser->load();
         },
         [&] {
             typedAndPaused(page);
             return seconds([&] { main.N12->click(); });
         }},
        {"the live view serving the 20 MB page, its bytes taken", "curl of the same bytes from Python's http.server", 1.5,
         [&] {
             typedAndPaused(page);
             (void)main.Memo1->text();
             return browser->load();
         },
         [&] {
             return runProcess(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                        QStringLiteral("http://127.0.0.1:%1/live.html").arg(port)});
         }},
        {"peak memory with the 20 MB page loaded", "the bare window holding the same text", 1.3,
         [&] { return childNumber(QStringLiteral("memory-app")); }, [&] { return childNumber(QStringLiteral("memory-floor")); }},
    };

    std::printf("%-52s %-40s %10s %10s %7s %7s\n", "work", "floor", "own", "floor", "ratio", "goal");
    int missed = 0;
    // KVARNIS_BENCH_ONLY=text runs just the rows whose work mentions it.
    const QString only = qEnvironmentVariable("KVARNIS_BENCH_ONLY");
    for (const Row &row : rows) {
        if (!only.isEmpty() && !QString::fromUtf8(row.work).contains(only))
            continue;
        std::vector<double> ratios, owns, bases;
        for (int i = 0; i < rounds; ++i) {
            // No journal write of one measurement runs into the next.
            const double own = row.own();
            recovery.waitForWrites();
            const double base = row.base();
            recovery.waitForWrites();
            owns.push_back(own);
            bases.push_back(base);
            ratios.push_back(base > 0 ? own / base : 0);
        }
        const double r = median(ratios);
        const double addedMs = (median(owns) - median(bases)) * 1000;
        const bool met = row.added ? addedMs <= row.goal : r <= row.goal;
        missed += !met;
        // Seconds shown as milliseconds; the memory row counts kilobytes.
        const bool memory = row.goal == 1.3 && std::string(row.work).find("memory") != std::string::npos;
        const double scale = memory ? 1.0 / 1024 : 1000;
        if (row.added)
            std::printf("%-52s %-40s %7.1f ms %7.1f ms %+6.1fms  +%.0fms  %s\n", row.work, row.floor, median(owns) * 1000,
                        median(bases) * 1000, addedMs, row.goal, met ? "met" : "MISSED");
        else
            std::printf("%-52s %-40s %7.1f %s %7.1f %s %6.2fx %6.2fx  %s\n", row.work, row.floor, median(owns) * scale,
                        memory ? "MB" : "ms", median(bases) * scale, memory ? "MB" : "ms", r, row.goal,
                        met ? "met" : "MISSED");
        std::fflush(stdout);
    }
    Registry::destroy();
    return missed ? 1 : 0;
}
