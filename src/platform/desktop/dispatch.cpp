/*
 * Runs every command under one handler that turns exceptions into error boxes, and queues commands
 * while any CommandHold lives, posting them back to the event loop when the last hold ends.
 */
#include "platform/desktop/dispatch.h"

#include "platform/desktop/desktopservices.h"
#include "text/errors.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <exception>
#include <new>
#include <utility>

namespace kv {
namespace {

// Being noexcept, it swallows any failure of the error box itself.
void showError(const QString &message) noexcept
{
    try {
        services().errorBox(withFinalPeriod(message));
    } catch (...) {
        // The error box itself failed (out of memory, say): nothing more can be shown.
    }
}

// Counts nested holds; commands are queued while it is above zero.
int holds = 0;
QList<std::function<void()>> &heldCommands()
{
    static QList<std::function<void()>> held;
    return held;
}

} // namespace

CommandHold::CommandHold()
{
    ++holds;
}

CommandHold::~CommandHold()
{
    // Only the end of the outermost hold releases the queue.
    if (--holds > 0)
        return;
    // The queue is emptied before posting, and each command goes through runCommand again from a
    // zero-delay timer, in its original order.
    const QList<std::function<void()>> held = std::exchange(heldCommands(), {});
    try {
        for (const std::function<void()> &handler : held)
            QTimer::singleShot(0, [handler] { runCommand(handler); });
    } catch (...) {
        // Out of memory: the held commands are dropped.
    }
}

void runCommand(const std::function<void()> &handler) noexcept
{
    if (!handler)
        return;
    try {
        // While held, the command is queued without starting.
        if (holds > 0) {
            heldCommands().append(handler);
            return;
        }
        handler();
    } catch (const std::bad_alloc &) {
        showError(QStringLiteral("Out of memory"));
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
}

} // namespace kv
