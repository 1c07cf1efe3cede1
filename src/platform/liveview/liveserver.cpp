#include "platform/liveview/liveserver.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

// What a client may ask of the server. A request (its line, its headers and
// anything after them) of this many bytes is refused: the connection reads no
// more than that before the request is complete, and is then closed.
constexpr qint64 RequestBytes = 64 * 1024;
// A request must be complete, and a connection that waits for another one is
// closed, this long after it opened or after its last answer.
constexpr int RequestMilliseconds = 10'000;
// Connections open at once; a further one is closed at once.
constexpr qsizetype MaxConnections = 64;
// A file is sent a chunk at a time, with at most this much waiting in the
// connection, so a large one never sits in memory whole.
constexpr qint64 SendAhead = 256 * 1024;
constexpr qint64 SendChunk = 64 * 1024;
// A browser that follows the page hears from the server this often, so one
// that has gone away without a word is noticed.
constexpr int HeartbeatMilliseconds = 20'000;
// The query of the page's address that asks for its change events.
constexpr char EventsKey[] = "kvarnis-live";

// One client's connection, with its bounds in size and time. Qt's server
// reads the requests; a connection that breaks a bound is closed, whatever
// state the request is in.
class Connection : public QTcpSocket
{
public:
    explicit Connection(QObject *parent)
        : QTcpSocket(parent)
    {
        setReadBufferSize(RequestBytes);
        m_deadline.setSingleShot(true);
        m_deadline.setInterval(RequestMilliseconds);
        // The timer's own signal, so the bound holds whatever Qt's server
        // does with the socket's signals (some of its versions cut them all
        // on a request they cannot parse, and leave the socket open).
        QObject::connect(&m_deadline, &QTimer::timeout, this, [this] { deadlinePassed(); });
        // Connected before Qt's server reads, so this sees each new piece first.
        QObject::connect(this, &QIODevice::readyRead, this, [this] { received(); });
        QObject::connect(this, &QIODevice::bytesWritten, this, [this](qint64 bytes) { m_written += bytes; });
        QObject::connect(this, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
        m_deadline.start();
    }

    // A request has been read whole and is being answered: the next may come.
    void answered()
    {
        m_received = 0;
        if (!m_following)
            m_deadline.start();
    }
    // The connection carries change events for as long as the browser keeps it.
    void follow()
    {
        m_following = true;
        m_deadline.stop();
    }
    bool sending() const { return m_sending; }
    void setSending(bool on) { m_sending = on; }

    void drop()
    {
        m_deadline.stop();
        abort();
        deleteLater();
    }

private:
    void received()
    {
        m_received += bytesAvailable();
        // The buffer holds no more than RequestBytes: a request that has
        // filled it without ending is too large, and would wait for ever.
        if (m_received >= RequestBytes)
            QTimer::singleShot(0, this, [this] { drop(); });
    }

    void deadlinePassed()
    {
        if (m_following)
            return;
        // An answer still going out to a client that takes it has its time.
        if (bytesToWrite() > 0 && m_written != m_writtenAtDeadline) {
            m_writtenAtDeadline = m_written;
            m_deadline.start();
            return;
        }
        drop();
    }

    QTimer m_deadline;
    qint64 m_received = 0;
    qint64 m_written = 0;
    qint64 m_writtenAtDeadline = 0;
    bool m_following = false;
    bool m_sending = false;
};

// Accepts connections, each a Connection, up to MaxConnections at once.
class Listener : public QTcpServer
{
protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *connection = new Connection(this);
        if (!connection->setSocketDescriptor(descriptor)) {
            delete connection;
#ifdef Q_OS_UNIX
            ::close(int(descriptor));
#endif
            return;
        }
        if (findChildren<Connection *>(Qt::FindDirectChildrenOnly).size() > MaxConnections) {
            connection->drop();
            return;
        }
        addPendingConnection(connection);
    }
};

// Sends the rest of an open file through a connection, a chunk at a time as
// the connection takes them; a file that ends early ends the connection, as
// its length has been promised.
class FileSender : public QObject
{
public:
    FileSender(Connection *to, std::unique_ptr<QFile> file, qint64 length)
        : QObject(to)
        , m_to(to)
        , m_file(std::move(file))
        , m_left(length)
    {
        m_to->setSending(true);
        connect(m_to, &QIODevice::bytesWritten, this, [this] { pump(); });
        pump();
    }

private:
    void pump()
    {
        while (m_left > 0 && m_to->bytesToWrite() < SendAhead) {
            const QByteArray chunk = m_file->read(std::min(SendChunk, m_left));
            if (chunk.isEmpty()) {
                m_to->drop();
                return;
            }
            m_to->write(chunk);
            m_left -= chunk.size();
        }
        if (m_left == 0 && m_file) {
            m_file.reset();
            m_to->setSending(false);
            disconnect(m_to, nullptr, this, nullptr);
            deleteLater();
        }
    }

    Connection *m_to;
    std::unique_ptr<QFile> m_file;
    qint64 m_left;
};

// The working folder's file at `path` (the file system's bytes), opened for
// reading if it is a regular file; a pipe or a device is never opened in a
// way that waits.
std::unique_ptr<QFile> openRegularFile(const QByteArray &path, qint64 &length)
{
    auto file = std::make_unique<QFile>();
#ifdef Q_OS_UNIX
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    length = status.st_size;
#else
    if (!QFileInfo(QFile::decodeName(path)).isFile())
        return nullptr;
    file->setFileName(QFile::decodeName(path));
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    length = file->size();
#endif
    return file;
}

// `path` with every link followed and no "." or ".." left, as bytes (a
// folder whose name is not UTF-8 included); empty where it leads nowhere.
QByteArray canonicalPath(const QByteArray &path)
{
#ifdef Q_OS_UNIX
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    const QByteArray canonical(resolved);
    ::free(resolved);
    return canonical;
#else
    return QFile::encodeName(QFileInfo(QFile::decodeName(path)).canonicalFilePath());
#endif
}

// The type sent for a file, by the suffix of its name. The program's pages
// and texts are Windows-1251; style sheets and scripts take the code page of
// the page that loads them.
QByteArray contentType(const QString &name)
{
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("html"), "text/html; charset=windows-1251"},
        {QStringLiteral("htm"), "text/html; charset=windows-1251"},
        {QStringLiteral("txt"), "text/plain; charset=windows-1251"},
        {QStringLiteral("css"), "text/css"},
        {QStringLiteral("js"), "text/javascript"},
        {QStringLiteral("mjs"), "text/javascript"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("xml"), "application/xml"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("gif"), "image/gif"},
        {QStringLiteral("jpg"), "image/jpeg"},
        {QStringLiteral("jpeg"), "image/jpeg"},
        {QStringLiteral("ico"), "image/x-icon"},
        {QStringLiteral("bmp"), "image/bmp"},
        {QStringLiteral("webp"), "image/webp"},
        {QStringLiteral("avif"), "image/avif"},
        {QStringLiteral("mp3"), "audio/mpeg"},
        {QStringLiteral("ogg"), "audio/ogg"},
        {QStringLiteral("wav"), "audio/wav"},
        {QStringLiteral("mp4"), "video/mp4"},
        {QStringLiteral("webm"), "video/webm"},
        {QStringLiteral("woff"), "font/woff"},
        {QStringLiteral("woff2"), "font/woff2"},
        {QStringLiteral("ttf"), "font/ttf"},
        {QStringLiteral("otf"), "font/otf"},
        {QStringLiteral("pdf"), "application/pdf"},
        {QStringLiteral("zip"), "application/zip"},
    };
    return types.value(QFileInfo(name).suffix().toLower(), "application/octet-stream");
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Where the script goes into the served copy of a page: at its very start,
// so nothing the page holds (an unclosed comment, a script, a title being
// typed) can swallow it, but after a document type, which must come first
// for the page to keep its mode; blanks, comments and an XML declaration may
// stand before the document type.
qsizetype scriptPlace(const QByteArray &page)
{
    qsizetype at = 0;
    for (;;) {
        while (at < page.size() && isBlank(page.at(at)))
            ++at;
        const QByteArrayView rest = QByteArrayView(page).sliced(at);
        qsizetype end = -1;
        if (rest.startsWith("<!--"))
            end = page.indexOf("-->", at + 4) + 3;
        else if (rest.startsWith("<?"))
            end = page.indexOf('>', at) + 1;
        else if (rest.size() >= 9 && rest.first(9).compare("<!doctype", Qt::CaseInsensitive) == 0)
            return std::max<qsizetype>(page.indexOf('>', at) + 1, 0);
        else
            return 0;
        if (end <= 0)
            return 0;
        at = end;
    }
}

// Reloads the page when the program says it has changed (a server-sent
// event), and scrolls the reloaded page back to where it was.
QByteArray followerScript(const QByteArray &prefix, quint64 version)
{
    return "<script>/* Kvarnis: live view */(function(){var k='kvarnis-live-scroll';"
           "try{var p=JSON.parse(sessionStorage.getItem(k));sessionStorage.removeItem(k);"
           "if(p)addEventListener('load',function(){scrollTo(p[0],p[1]);});}catch(e){}"
           "var s=new EventSource(location.origin+'"
        + prefix + "?" + EventsKey + "=" + QByteArray::number(version)
        + "');s.onmessage=function(){s.close();"
          "try{sessionStorage.setItem(k,JSON.stringify([scrollX,scrollY]));}catch(e){}"
          "location.reload();};})();</script>";
}

using Headers = std::initializer_list<std::pair<QByteArray, QByteArray>>;

// The status line and the headers of an answer whose body is `length` bytes long.
void writeHead(QHttpServerResponder &responder, Status status, Headers headers, qint64 length)
{
    responder.writeStatusLine(status);
    for (const auto &[name, value] : headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(length));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    // The address holds the prefix: it goes to no other site.
    responder.writeHeader("Referrer-Policy", "no-referrer");
}

void refuse(QHttpServerResponder &responder, Status status, Headers headers = {})
{
    writeHead(responder, status, headers, 0);
    responder.writeBody(QByteArray());
}

// Compares in a time that does not depend on where the two first differ.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

class HttpLiveServer final : public QAbstractHttpServer, public LiveServer
{
public:
    explicit HttpLiveServer(const LiveSource &source)
        : m_source(source)
    {
        m_heartbeat.setInterval(HeartbeatMilliseconds);
        QObject::connect(&m_heartbeat, &QTimer::timeout, this, [this] { heartbeat(); });
    }

    bool start(QString &error)
    {
        auto *listener = new Listener;
        // The loopback address only: no other machine can reach it.
        if (!listener->listen(QHostAddress::LocalHost, 0)) {
            error = listener->errorString();
            delete listener;
            return false;
        }
        bind(listener);
        m_host = "127.0.0.1:" + QByteArray::number(listener->serverPort());
        quint32 random[4];
        QRandomGenerator::system()->fillRange(random);
        m_prefix = '/' + QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex() + '/';
        return true;
    }

    QString address() const override { return QString::fromLatin1("http://" + m_host + m_prefix); }

    void pageChanged() override
    {
        ++m_version;
        const QList<QPointer<Connection>> followers = std::exchange(m_followers, {});
        for (const QPointer<Connection> &follower : followers)
            if (follower && follower->state() == QAbstractSocket::ConnectedState)
                tellToReload(follower);
        m_heartbeat.stop();
    }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // Every socket comes from the Listener.
        auto *connection = static_cast<Connection *>(socket);
        // One request after another: none while a file still goes out.
        if (connection->sending()) {
            connection->drop();
            return true;
        }
        connection->answered();
        try {
            QHttpServerResponder responder = makeResponder(request, socket);
            respond(request, responder, connection);
        } catch (const std::exception &) {
            connection->drop(); // nothing of a failed answer ever reaches the program
        }
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        refuse(responder, Status::NotFound);
    }

private:
    void respond(const QHttpServerRequest &request, QHttpServerResponder &responder, Connection *connection)
    {
        // A page of another site that reaches this port under a host name of
        // its own (DNS rebinding) names that host here.
        if (request.value("Host") != m_host)
            return refuse(responder, Status::Forbidden);
        const bool head = request.method() == Method::Head;
        if (request.method() != Method::Get && !head)
            return refuse(responder, Status::MethodNotAllowed, {{"Allow", "GET, HEAD"}});
        const QByteArray path = request.url().path(QUrl::FullyEncoded).toLatin1();
        if (!sameBytes(QByteArrayView(path).first(std::min(path.size(), m_prefix.size())), m_prefix))
            return refuse(responder, Status::NotFound);
        const QByteArray rest = path.sliced(m_prefix.size());
        if (!rest.isEmpty())
            return sendFile(rest, responder, connection, head);
        const QUrlQuery query(request.url());
        if (!head && query.hasQueryItem(QString::fromLatin1(EventsKey)))
            return follow(query.queryItemValue(QString::fromLatin1(EventsKey)).toULongLong(), responder, connection);
        sendPage(responder, head);
    }

    // The page editor's text as it is now, the exact bytes, with the script
    // that follows it in the served copy only (written around it, so a large
    // page is not copied once more).
    void sendPage(QHttpServerResponder &responder, bool head)
    {
        const QByteArray page = m_source.page();
        const qsizetype at = scriptPlace(page);
        const QByteArray script = followerScript(m_prefix, m_version);
        writeHead(responder, Status::Ok, {{"Content-Type", "text/html; charset=windows-1251"}}, page.size() + script.size());
        if (head) {
            responder.writeBody(QByteArray());
            return;
        }
        responder.writeBody(page.constData(), at);
        responder.writeBody(script);
        responder.writeBody(page.constData() + at, page.size() - at);
    }

    // The change events of the page: a browser whose page is older than the
    // last change reloads at once; the others when the page next changes.
    void follow(quint64 version, QHttpServerResponder &responder, Connection *connection)
    {
        responder.writeStatusLine(Status::Ok);
        responder.writeHeader("Content-Type", "text/event-stream");
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("Connection", "close");
        responder.writeBody("retry: 1000\n\n");
        connection->follow();
        if (version != m_version) {
            tellToReload(connection);
            return;
        }
        m_followers.append(connection);
        if (!m_heartbeat.isActive())
            m_heartbeat.start();
    }

    void tellToReload(Connection *connection)
    {
        connection->write("data: " + QByteArray::number(m_version) + "\n\n");
        connection->disconnectFromHost();
    }

    void heartbeat()
    {
        m_followers.removeIf([](const QPointer<Connection> &follower) {
            return !follower || follower->state() != QAbstractSocket::ConnectedState;
        });
        for (const QPointer<Connection> &follower : std::as_const(m_followers))
            follower->write(":\n\n");
        if (m_followers.isEmpty())
            m_heartbeat.stop();
    }

    // A file of the working folder, read-only: a regular file inside the
    // folder, found by the program's resolver; anything else is not found.
    void sendFile(const QByteArray &rest, QHttpServerResponder &responder, Connection *connection, bool head)
    {
        QString name;
        const QByteArray path = fileFor(rest, name);
        qint64 length = 0;
        std::unique_ptr<QFile> file = path.isEmpty() ? nullptr : openRegularFile(path, length);
        if (!file)
            return refuse(responder, Status::NotFound);
        writeHead(responder, Status::Ok, {{"Content-Type", contentType(name)}}, length);
        responder.writeBody(QByteArray());
        if (!head && length > 0)
            new FileSender(connection, std::move(file), length);
    }

    // The canonical path of the file that the rest of the address names, if
    // it lies inside the working folder, and its name in the address; empty
    // otherwise.
    QByteArray fileFor(const QByteArray &rest, QString &name) const
    {
        QStringList names;
        for (const QByteArray &part : rest.split('/')) {
            const QByteArray bytes = QByteArray::fromPercentEncoding(part);
            // No folder (an empty name), no step out of or within the
            // folder, no separator or zero byte hidden in a name.
            if (bytes.isEmpty() || bytes == "." || bytes == ".." || bytes.contains('/') || bytes.contains('\\')
                || bytes.contains('\0'))
                return {};
            const QString decoded = QString::fromUtf8(bytes);
            if (decoded.toUtf8() != bytes)
                return {};
            names.append(decoded);
        }
        // "C:" first would name a drive to the resolver.
        if (names.constFirst().size() >= 2 && names.constFirst().at(1) == u':')
            return {};
        name = names.constLast();
        const QByteArray folder = canonicalPath(m_source.resolve(QStringLiteral(".")));
        const QByteArray file = canonicalPath(m_source.resolve(names.join(u'/')));
        // Also a symbolic link that leads out of the folder ends outside it.
        if (folder.isEmpty() || file.isEmpty() || !file.startsWith(folder.endsWith('/') ? folder : folder + '/'))
            return {};
        return file;
    }

    LiveSource m_source;
    QByteArray m_host;
    QByteArray m_prefix;
    quint64 m_version = 1;
    QList<QPointer<Connection>> m_followers;
    QTimer m_heartbeat;
};

} // namespace

extern "C" Q_DECL_EXPORT LiveServer *kvarnisStartLiveServer(const LiveSource &source, QString &error)
{
    auto server = std::make_unique<HttpLiveServer>(source);
    if (!server->start(error))
        return nullptr;
    return server.release();
}

} // namespace kv
