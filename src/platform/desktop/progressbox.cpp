#include "platform/desktop/progressbox.h"

#include "platform/desktop/dispatch.h"
#include "platform/desktop/placement.h"
#include "platform/transfer/download.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace kv {
namespace {

// How often the bar follows the work: often enough to look alive, rare
// enough to cost nothing.
constexpr int ProgressIntervalMs = 100;

// A quarter of a second: longer, and a window that does not answer looks hung.
int boxDelay = 250;

void centreOnScreen(QWidget *box)
{
    const QWidget *active = QApplication::activeWindow();
    const QScreen *screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    box->adjustSize();
    centreOn(box, screen->availableGeometry());
}

// The work under way, if any. The program can also be ended from inside
// the toolkit while it waits for one: when the connection to the display
// breaks, Qt's platform plugin calls exit(). The work is then asked to end,
// and given a while to, before the process goes, so that what it was making
// (a download's temporary file) goes with it.
struct InFlight
{
    WorkControl *control = nullptr;
    const std::atomic<bool> *finished = nullptr;
};
InFlight inFlight;

void endWorkAtExit()
{
    if (!inFlight.control)
        return;
    inFlight.control->cancel = true;
    // libcurl looks at the cancel mark at least once a second.
    for (int waited = 0; waited < 5000 && !*inFlight.finished; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Ends the work and waits for its thread on every way out of the wait.
struct WorkerJoin
{
    std::thread &worker;
    WorkControl &control;
    ~WorkerJoin()
    {
        if (worker.joinable()) {
            control.cancel = true;
            worker.join();
        }
    }
};

} // namespace

ProgressBox::ProgressBox(const QString &caption, const QString &what, const QString &label, std::atomic<bool> &cancel)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_cancel(cancel)
    , m_label(new QLabel(label, this))
    , m_bar(new QProgressBar(this))
    , m_cancelButton(new QPushButton(QString::fromUtf8("Отмена"), this))
{
    setObjectName(QStringLiteral("ProgressBox"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    // Closing or hiding this box must never count as the last window closing.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_label->setVisible(!label.isEmpty());
    m_bar->setAccessibleName(what);
    m_bar->setRange(0, 0);
    m_bar->setMinimumWidth(300);
    connect(m_cancelButton, &QPushButton::clicked, this, &ProgressBox::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgressBox::showProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    // Thousandths, so sizes beyond the range of an int still show.
    m_bar->setRange(0, 1000);
    m_bar->setValue(int(std::min(done, total) * 1000 / total));
}

void ProgressBox::reject()
{
    // The box stays up, and keeps every other window from input, until the
    // work has really ended.
    m_cancel = true;
    m_cancelButton->setEnabled(false);
}

int progressBoxDelay()
{
    return boxDelay;
}

void setProgressBoxDelay(int milliseconds)
{
    boxDelay = milliseconds;
}

void runWithProgressBox(const ProgressBoxText &text, WorkControl &control, const std::function<void()> &work,
                        int showAfterMs)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        work();
        return;
    }

    CommandHold hold;
    QEventLoop loop;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::atomic<bool> finished{false}; // the same, for the end of the program
    std::exception_ptr failure;

    static const bool endsAtExit = std::atexit(endWorkAtExit) == 0;
    Q_UNUSED(endsAtExit);
    inFlight = {&control, &finished};
    const struct Landed
    {
        ~Landed() { inFlight = {}; } // after the thread is joined below
    } landed;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        finished = true;
        ended.notify_all();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    WorkerJoin join{worker, control};
    const auto isDone = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        return done;
    };

    // A moment's wait, as for any short call; only longer work shows the box.
    // Without one the box shows at once, however quick the work.
    if (showAfterMs > 0) {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait_for(lock, std::chrono::milliseconds(showAfterMs), [&] { return done; });
    }
    if (showAfterMs <= 0 || !isDone()) {
        ProgressBox box(text.caption, text.what, text.label, control.cancel);
        QTimer ticker;
        ticker.setInterval(ProgressIntervalMs);
        QObject::connect(&ticker, &QTimer::timeout, &box, [&] { box.showProgress(control.done, control.total); });
        box.showProgress(control.done, control.total);
        // From its first moment it is what keeps the windows from input.
        centreOnScreen(&box);
        box.show();
        ticker.start();
        if (!isDone())
            loop.exec();
        // The loop may also have ended because the program is quitting.
        if (!isDone())
            control.cancel = true;
        worker.join();
        ticker.stop();
        box.hide();
    } else {
        worker.join();
    }
    if (failure)
        std::rethrow_exception(failure);
}

bool downloadWithProgressBox(const QString &url, const QString &path, const QString &caption)
{
    DownloadControl control;
    bool stored = false;
    runWithProgressBox({caption, url, QString()}, control, [&] { stored = downloadToFile(url, path, &control); }, 0);
    return stored;
}

} // namespace kv
