#include "windows/main/recovery.h"

#include "platform/setup/displaylost.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/tmemo.h"
#include "text/errors.h"
#include "text/filenames.h"
#include "text/replacingfile.h"

#include <QCoreApplication>

namespace kv {

Recovery::Recovery(QObject *parent, TMemo *page, TMenuItem *restoreItem, std::function<void(const QString &)> status)
    : QObject(parent)
    , m_page(page)
    , m_restoreItem(restoreItem)
    , m_status(std::move(status))
    , m_journal(fileNames::workingFolder())
    // The page as it starts needs no journal.
    , m_writer([this](const QByteArray &bytes) { return m_journal.write(bytes) ? QString() : m_journal.errorString(); },
               PageDigest::of(page->text()))
{
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &Recovery::writeSoon);
    // Told by the journal's thread through the event loop.
    connect(&m_writer, &JournalWriter::written, this, &Recovery::written);
    // Typing waits for a pause; a command that replaces the whole page is
    // written as soon as it is over.
    connect(m_page, &QPlainTextEdit::textChanged, this, [this] {
        m_pause.start(PauseMs);
        if (m_earlier)
            m_restoreItem->setEnabled(true); // the next write tells exactly
    });
    connect(m_page, &TMemo::textReplaced, this, [this] { m_pause.start(0); });
    // The program ends by its main window (or its session ends).
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Recovery::writeNow);
    // Or its display goes.
    whenDisplayLost(this, [this] { writeNow(); });

    // One look at the journals' folder.
    m_earlier = m_journal.latestEarlier();
    const bool earlierPage = differsFromEarlier(m_page->text());
    m_restoreItem->setEnabled(earlierPage);
    if (earlierPage)
        m_status(QStringLiteral("Есть страница прошлого запуска: Файл > Восстановить страницу"));

    // What saves killed in an earlier run left, once the window is up.
    QTimer::singleShot(0, this, [working = fileNames::workingFolder()] {
        for (const QString &folder : {working, fileNames::resolve(QStringLiteral("update")), fileNames::resolve(QStringLiteral("C:\\temp"))})
            removeStrayTemporaries(folder);
    });
}

bool Recovery::differsFromEarlier(const QByteArray &page)
{
    if (!m_earlier)
        return false;
    // The size tells at once; the bytes are hashed only when it does not.
    if (m_earlier->size != page.size())
        return true;
    if (!m_earlierDigest) {
        try {
            m_earlierDigest = PageDigest::of(PageJournal::read(*m_earlier, TMemo::capacity()));
        } catch (const Error &) {
            m_earlier.reset(); // nothing that could be brought back
            return false;
        }
    }
    return *m_earlierDigest != PageDigest::of(page);
}

void Recovery::writeSoon()
{
    m_pause.stop();
    // Read from the view here; compared and written on the journal's thread.
    const QByteArray page = m_page->text();
    m_writer.writeSoon(page);
    m_restoreItem->setEnabled(differsFromEarlier(page));
}

void Recovery::writeNow()
{
    m_pause.stop();
    const QByteArray page = m_page->text();
    m_writer.writeNow(page);
    m_restoreItem->setEnabled(differsFromEarlier(page));
}

void Recovery::written(const QString &reason)
{
    // A journal that cannot be written never stops the editing; it is said
    // once, and again only after it could be written meanwhile.
    if (reason.isEmpty()) {
        m_failing = false;
    } else if (!m_failing) {
        m_failing = true;
        m_status(QStringLiteral("Страница не сохраняется для восстановления: %1").arg(reason));
    }
}

void Recovery::restore()
{
    // Looked for again: another run may have written since.
    m_earlier = m_journal.latestEarlier();
    m_earlierDigest.reset();
    if (!m_earlier) {
        m_restoreItem->setEnabled(false);
        return;
    }
    const PageJournal::Earlier earlier = *m_earlier;
    const QByteArray page = PageJournal::read(earlier, TMemo::capacity());
    m_earlierDigest = PageDigest::of(page);
    m_page->setText(page, TMemo::Undo::Step);
    m_status(QStringLiteral("Восстановлена страница от %1").arg(earlier.written.toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    m_restoreItem->setEnabled(false);
}

} // namespace kv
