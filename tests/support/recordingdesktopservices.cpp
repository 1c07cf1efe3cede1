/*
 * Each override appends a Call to calls and returns without showing, starting or playing anything.
 * The two boxes then hand the new call to whileModal, and the file dialog takes its answer from
 * dialogAnswers. Downloads are really fetched through downloadToFile and recorded with their
 * result. callsOf and textsOf filter the recorded calls by kind and keep their order.
 */
#include "support/recordingdesktopservices.h"

#include "platform/transfer/download.h"

#include <QStringList>

namespace kv {

void RecordingDesktopServices::messageBox(const QString &text)
{
    calls.append({QStringLiteral("message"), text, 0});
    // At this point calls already holds the box's own call, as its last entry.
    if (whileModal)
        whileModal(calls.back());
}

void RecordingDesktopServices::errorBox(const QString &text)
{
    calls.append({QStringLiteral("error"), text, 0});
    if (whileModal)
        whileModal(calls.back());
}

std::optional<QString> RecordingDesktopServices::openFileDialog(QWidget *, const QString &filter)
{
    calls.append({QStringLiteral("dialog"), filter, 0});
    // An empty queue and an empty answer both cancel; the dialog is recorded either way.
    const QString answer = dialogAnswers.isEmpty() ? QString() : dialogAnswers.dequeue();
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

void RecordingDesktopServices::beep()
{
    calls.append({QStringLiteral("beep"), QString(), 0});
}

void RecordingDesktopServices::sleep(int milliseconds)
{
    calls.append({QStringLiteral("sleep"), QString(), milliseconds});
}

void RecordingDesktopServices::shellOpen(const QString &target, ShowMode mode)
{
    calls.append({QStringLiteral("shell"), target, int(mode)});
}

bool RecordingDesktopServices::download(const QString &url, const QString &path)
{
    const bool stored = downloadToFile(url, path);
    // Recorded only after the download ends, with mode 1 when the file was stored and 0 when not.
    calls.append({QStringLiteral("download"), url, stored ? 1 : 0});
    return stored;
}

QList<RecordingDesktopServices::Call> RecordingDesktopServices::callsOf(const QString &kind) const
{
    QList<Call> found;
    for (const Call &call : calls)
        if (call.kind == kind)
            found.append(call);
    return found;
}

QStringList RecordingDesktopServices::textsOf(const QString &kind) const
{
    QStringList found;
    for (const Call &call : calls)
        if (call.kind == kind)
            found.append(call.text);
    return found;
}

} // namespace kv
