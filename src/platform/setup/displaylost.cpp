#include "platform/setup/displaylost.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <vector>

namespace kv {
namespace {

struct Hook
{
    QPointer<QObject> context;
    std::function<void()> last;
};

std::vector<Hook> hooks;
QtMessageHandler previous = nullptr;
std::atomic<bool> lost{false};

// The warning Qt's X11 plugin gives right before it calls exit(1).
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")) && !lost.exchange(true)) {
        for (const Hook &hook : hooks)
            if (hook.context)
                hook.last();
    }
    // Qt hands back its own default handler when there was none before.
    if (previous)
        previous(type, context, message);
}

} // namespace

void whenDisplayLost(QObject *context, std::function<void()> last)
{
    // Installed once, in front of whatever handler there was.
    static const bool installed = [] {
        previous = qInstallMessageHandler(watchMessages);
        return true;
    }();
    Q_UNUSED(installed);
    std::erase_if(hooks, [](const Hook &hook) { return !hook.context; });
    hooks.push_back({context, std::move(last)});
}

} // namespace kv
