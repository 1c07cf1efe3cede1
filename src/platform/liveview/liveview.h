#pragma once
// "Живой просмотр": the page editor's text in the desktop's browser, which
// follows the editor. The HTTP server comes from the module kvarnis-liveview,
// loaded when the first live view starts; about half a second after the page
// editor's text last changed (typing, a loaded page, undo, any command that
// replaces the page) every browser that shows the page reloads it.
#include "platform/liveview/liveserver.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace kv {

class TMemo;

class LiveView : public QObject
{
public:
    // Serves `page` and the working folder until `page` goes. Throws Error
    // with the reason when the server cannot start.
    explicit LiveView(TMemo *page);
    ~LiveView() override;

    // The page's address, "http://127.0.0.1:PORT/PREFIX/".
    QString address() const;

    // The pause after the last change before the browsers are told.
    static constexpr int PauseMilliseconds = 500;

    // Programs that link the server's code (tests, benchmarks) hand in its
    // entry instead of the module's; nullptr brings back the module.
    static void setServerEntry(StartLiveServer entry);

private:
    std::unique_ptr<LiveServer> m_server;
    QTimer m_pause;
};

} // namespace kv
