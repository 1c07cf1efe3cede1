#pragma once
// The live view's HTTP server on 127.0.0.1. Below a random prefix it serves
// the page editor's text, as it is at the moment of the request, and the
// working folder's regular files, read-only; it refuses everything else. A
// page it serves carries a few lines of script that reload it when the
// program says the page has changed.
//
// The server is a module of its own (kvarnis-liveview), which the program
// loads the first time the live view is chosen, so the network libraries
// cost nothing at start-up. It needs nothing of the program but what it is
// handed here.
#include <QByteArray>
#include <QString>

#include <functional>

namespace kv {

struct LiveSource
{
    // The page as it is now: the page editor's bytes (Windows-1251).
    std::function<QByteArray()> page;
    // The program's one file-name resolver: a name spelled with "\" or "/"
    // and any case to the path of the file system, as its bytes.
    std::function<QByteArray(const QString &)> resolve;
};

class LiveServer
{
public:
    virtual ~LiveServer() = default;
    // "http://127.0.0.1:PORT/PREFIX/", the page's address.
    virtual QString address() const = 0;
    // The page has changed: every browser that follows it reloads it.
    virtual void pageChanged() = 0;
};

// The module's entry: starts a server on a free port of 127.0.0.1 and
// returns it (the caller owns it), or nullptr with the reason in `error`.
using StartLiveServer = LiveServer *(*)(const LiveSource &source, QString &error);
extern "C" LiveServer *kvarnisStartLiveServer(const LiveSource &source, QString &error);

} // namespace kv
