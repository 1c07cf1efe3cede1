/*
 * Helpers for the download tests: paths and entries of the test drive's temp folder, a file's
 * bytes, the progress dialog now on screen, and a guard that cancels each progress box as it
 * shows. The guard sets the progress-box delay to zero and installs an application-wide event
 * filter in its constructor, then undoes both in its destructor, so it has to outlive the work it
 * watches.
 */
#include "support/downloads.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>

#include "platform/desktop/progressbox.h"

namespace kv::test {

QString tempFolder(const TestEnv &env)
{
    return env.driveRoot() + QStringLiteral("/temp");
}

QStringList tempEntries(const TestEnv &env)
{
    return QDir(tempFolder(env)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QDialog *shownProgressBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QDialog *>(widget);
        // The first visible top-level dialog holding a QProgressBar anywhere below it wins.
        if (box && box->isVisible() && box->findChild<QProgressBar *>())
            return box;
    }
    return nullptr;
}

CancelEveryProgressBox::CancelEveryProgressBox()
    : m_previousDelay(progressBoxDelay())
{
    qApp->installEventFilter(this);
    // Shown at once, however quick the work.
    setProgressBoxDelay(0);
}

CancelEveryProgressBox::~CancelEveryProgressBox()
{
    qApp->removeEventFilter(this);
    setProgressBoxDelay(m_previousDelay);
}

bool CancelEveryProgressBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && qobject_cast<ProgressBox *>(watched)) {
        for (QPushButton *button : watched->findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Отмена"))
                button->click();
        // Counted for each shown box, even one with no "Отмена" button.
        ++cancelled;
    }
    // Returning false lets the show go on as usual.
    return false;
}

} // namespace kv::test
