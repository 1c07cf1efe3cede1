#pragma once
// Long work as the user sees it (a download, a page check, a replacement of
// all matches): the work runs on a thread of its own while a small progress
// box with "Отмена" stands over the windows, which stay painted. The caller
// waits for the result as for any blocking call.
#include "text/workcontrol.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kv {

// The progress box: application-modal, so no window takes input while it is
// up, and no window whose closing could end the program. "Отмена", Esc and
// the close box ask the work to end; the box stays until it has.
class ProgressBox : public QDialog
{
    Q_OBJECT

public:
    // `what` names the bar for screen readers; `label`, when given, is shown above it.
    ProgressBox(const QString &caption, const QString &what, const QString &label, std::atomic<bool> &cancel);
    // An unknown total (0) shows a bar that only says the work goes on.
    void showProgress(qint64 done, qint64 total);
    void reject() override;

private:
    std::atomic<bool> &m_cancel;
    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancelButton;
};

struct ProgressBoxText
{
    QString caption;
    QString what;
    QString label;
};

// Runs `work` on a thread of its own and returns when it has ended. Work
// that lasts longer than `showAfterMs` gets the progress box meanwhile;
// until then the caller simply waits, as for a short blocking call. With
// 0 the box shows at once, whatever the work. "Отмена" sets `control.cancel`, which `work` is to look at; once it
// is set, it stays set, also when the work had just ended. No command starts
// while it waits (see CommandHold). An exception of `work` is thrown here.
// Without a widget application `work` simply runs.
void runWithProgressBox(const ProgressBoxText &text, WorkControl &control, const std::function<void()> &work,
                        int showAfterMs);

// "A moment": work that ends sooner shows no progress box. Tests set it to 0.
int progressBoxDelay();
void setProgressBoxDelay(int milliseconds);

// Fetches `url` into the file named `path` (see downloadToFile) with the
// progress box, shown at once, with `caption`; a cancelled transfer is a
// failed one.
bool downloadWithProgressBox(const QString &url, const QString &path, const QString &caption);

} // namespace kv
