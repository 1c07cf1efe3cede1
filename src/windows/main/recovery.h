#pragma once
// What keeps the page when the program ends without saving (a close, a
// crash, a kill), and what a later run does about it: the page editor's
// bytes are written to a journal of this run (PageJournal) about a second
// after the user stops typing and right after a command that replaces the
// whole page, on a thread of its own (JournalWriter), and when the program
// ends (also when its display goes), before it ends; "Восстановить страницу" brings back the latest
// journal of an earlier run in this working folder. At start it also
// removes the temporary files a killed save left.
#include "text/pagejournal.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace kv {

class TMemo;
class TMenuItem;

class Recovery : public QObject
{
    Q_OBJECT

public:
    // Journals `page`; `restoreItem` is enabled while there is a page of an
    // earlier run to bring back that differs from the page shown; `status`
    // sets the main window's status text.
    Recovery(QObject *parent, TMemo *page, TMenuItem *restoreItem, std::function<void(const QString &)> status);

    // The pause after the last keystroke before the journal is written.
    static constexpr int PauseMs = 1000;

    // Hands the page to the journal's thread, which writes it if it differs
    // from what the journal holds: the window goes on at once.
    void writeSoon();
    // Writes the journal before it returns if the page differs from what it
    // holds, after a write under way: the end of the program.
    void writeNow();
    // Waits until what was handed to the journal's thread is written.
    void waitForWrites() { m_writer.waitForWrites(); }
    // Replaces the page by the latest journal of an earlier run, as one
    // step of undo, and says from when it is.
    void restore();

private:
    bool differsFromEarlier(const QByteArray &page);
    void written(const QString &reason);

    TMemo *m_page;
    TMenuItem *m_restoreItem;
    std::function<void(const QString &)> m_status;
    PageJournal m_journal;
    QTimer m_pause;
    bool m_failing = false;
    std::optional<PageJournal::Earlier> m_earlier;
    std::optional<PageDigest> m_earlierDigest;
    // Last, so that it is done writing before the rest goes.
    JournalWriter m_writer;
};

} // namespace kv
