#include "platform/liveview/liveview.h"

#include "platform/widgets/tmemo.h"
#include "text/errors.h"
#include "text/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kv {
namespace {

StartLiveServer &serverEntry()
{
    static StartLiveServer entry = nullptr;
    return entry;
}

// The module lies beside the program in the build tree and in the program's
// private library folder once installed. Where it cannot be loaded, the
// reason given is that of a module file that is there (a library it needs
// may be missing), else that of the installed place.
StartLiveServer loadModule()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    QString reason;
    for (const QString &folder : {programFolder, programFolder + QStringLiteral("/" KVARNIS_LIVEVIEW_FROM_BINDIR)}) {
        const QString path = QDir::cleanPath(folder + QStringLiteral("/" KVARNIS_LIVEVIEW_FILE));
        QLibrary module(path);
        if (const auto entry = reinterpret_cast<StartLiveServer>(module.resolve("kvarnisStartLiveServer")))
            return entry;
        reason = module.errorString();
        if (QFileInfo::exists(path))
            break;
    }
    throw Error(QStringLiteral("Живой просмотр недоступен: %1").arg(trimmedReason(reason)));
}

} // namespace

void LiveView::setServerEntry(StartLiveServer entry)
{
    serverEntry() = entry;
}

LiveView::LiveView(TMemo *page)
    : QObject(page)
{
    const StartLiveServer start = serverEntry() ? serverEntry() : loadModule();
    const LiveSource source{[page] { return page->text(); }, [](const QString &name) { return fileNames::encodeName(fileNames::resolve(name)); }};
    QString error;
    m_server.reset(start(source, error));
    if (!m_server)
        throw Error(QStringLiteral("Не удалось запустить живой просмотр: %1").arg(trimmedReason(error)));
    // The text is read when a browser asks for the page, not on each key.
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(PauseMilliseconds);
    connect(&m_pause, &QTimer::timeout, this, [this] { m_server->pageChanged(); });
    connect(page, &QPlainTextEdit::textChanged, &m_pause, qOverload<>(&QTimer::start));
}

LiveView::~LiveView() = default;

QString LiveView::address() const
{
    return m_server->address();
}

} // namespace kv
