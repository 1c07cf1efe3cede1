/*
 * Runs a python3 helper server in its own process and reads the port it listens on from its first
 * output line. HttpServer starts the built-in script with a root folder and a mode, routeHost
 * sends a host's port-80 requests to that port, and the destructor clears the route again.
 * ShortStall lowers the low-speed limits for its lifetime, and deadPort gives a port nothing
 * listens on.
 */
#include "support/httpserver.h"

#include "platform/transfer/download.h"

#include <QTcpServer>

namespace kv::test {

ServerProcess::ServerProcess(const QStringList &arguments)
{
    m_process.setProgram(QStringLiteral("python3"));
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return;
    // Waits up to 10 s at a time until a whole line is ready; if none comes, the port read below
    // is 0.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    m_port = m_process.readLine().trimmed().toInt();
}

ServerProcess::~ServerProcess()
{
    m_process.closeWriteChannel(); // the loopback server stops at the end of its input
    m_process.terminate();
    // Kill is tried only when the process has not finished within 5 s of the terminate request.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

HttpServer::HttpServer(const QString &root, const QString &mode)
    : m_server({QStringLiteral(KVARNIS_TEST_HTTP_SERVER), root, mode})
{
}

HttpServer::~HttpServer()
{
    downloadSettings().connectTo.clear();
}

void HttpServer::routeHost(const QString &host) const
{
    kv::test::routeHost(host, port());
}

void routeHost(const QString &host, int port)
{
    // libcurl would send the requests to a proxy instead of the route.
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    downloadSettings().connectTo = {QStringLiteral("%1:80:127.0.0.1:%2").arg(host).arg(port)};
}

ShortStall::ShortStall()
{
    downloadSettings().lowSpeedBytesPerSecond = 1;
    downloadSettings().lowSpeedSeconds = 2;
}

ShortStall::~ShortStall()
{
    downloadSettings().lowSpeedBytesPerSecond = LowSpeedBytesPerSecond;
    downloadSettings().lowSpeedSeconds = LowSpeedSeconds;
}

int deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    // Closed at once, so connecting to the returned port finds no listener.
    probe.close();
    return port;
}

} // namespace kv::test
