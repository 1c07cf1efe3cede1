#pragma once
// "Проверить страницу": the page's exact bytes checked with libtidy, whose
// findings come in Russian, together with the checks a beginner needs most
// and tidy lacks: the character set, the window title, and characters the
// declared character set does not have. The check reads the bytes only.
#include "text/workcontrol.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

struct PageFinding
{
    enum class Kind { Tidy, NoCharset, NoTitle, EmptyTitle, ForeignCharacters, UnknownCharset };
    Kind kind = Kind::Tidy;
    // Where in the page: line and character from 1, as the saved file has
    // them; 0 when the finding has no place.
    int line = 0;
    int column = 0;
    // Tidy's message code (Kind::Tidy).
    unsigned code = 0;
    // What is wrong, in Russian.
    QString text;

    // "Строка 12, символ 5: нет закрывающего тэга </b>"
    QString display() const;
};

struct PageCheckResult
{
    // In page order; at most MaxFindings of them.
    QList<PageFinding> findings;
    // Every finding, also those beyond MaxFindings.
    qsizetype total = 0;
    bool cancelled = false;
};

// So many findings are kept: more is more than anyone reads.
inline constexpr int MaxFindings = 1000;

// May run on any thread. `control`, when given, follows the bytes read and
// ends the check early: it then comes back cancelled, without findings.
PageCheckResult checkPage(const QByteArray &page, WorkControl *control = nullptr);

// The Russian text of a tidy message, by its code, with the arguments tidy
// gives it; a code without a translation gets a general Russian text that
// names the code and `key`, and `english`, tidy's own text.
QString tidyMessageText(unsigned code, const QStringList &arguments, const QString &key = {},
                        const QString &english = {});

} // namespace kv
