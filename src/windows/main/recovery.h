#pragma once
// What keeps the page when the program ends without saving (a close, a
// crash, a kill), and what a later run does about it: the page editor's
// bytes are written to a journal of this run (PageJournal) about a second
// after the user stops typing, right after a command that replaces the
// whole page, and when the program ends; "Восстановить страницу" brings
// back the latest journal of an earlier run in this working folder. At
// start it also removes the temporary files a killed save left.
#include "text/pagejournal.h"

#include <QObject>
#include <QTimer>

#include <cstddef>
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

    // Writes the journal at once if the page differs from what it holds.
    void writeNow();
    // Replaces the page by the latest journal of an earlier run, as one
    // step of undo, and says from when it is.
    void restore();

private:
    struct Digest
    {
        qsizetype size = 0;
        size_t hash = 0;
        bool operator==(const Digest &) const = default;
    };
    static Digest digestOf(const QByteArray &bytes);
    bool differsFromEarlier(const Digest &page);

    TMemo *m_page;
    TMenuItem *m_restoreItem;
    std::function<void(const QString &)> m_status;
    PageJournal m_journal;
    QTimer m_pause;
    // What this run's journal holds (at first: the page as it started,
    // which needs no journal).
    Digest m_written;
    bool m_failing = false;
    std::optional<PageJournal::Earlier> m_earlier;
    std::optional<Digest> m_earlierDigest;
};

} // namespace kv
