#pragma once
// The page editor's bar for finding, replacing and going to a line: it
// stands under the page editor (never a modal dialog), finds as the user
// types and marks the matches on the lines shown. It is built when first
// used. Searching works on the page's bytes; the marks, like the colours,
// are formats of the shown lines and never part of the text.
#include "platform/widgets/controls.h"
#include "platform/widgets/tmemo.h"
#include "text/textsearch.h"

#include <QFrame>

#include <memory>

namespace kv {

class FindBar : public QFrame
{
    Q_OBJECT

public:
    enum class Mode { Find, Replace, GoToLine };

    FindBar(QWidget *parent, TMemo *page, TStatusBar *status);

    // Shows the bar with the rows of `mode` and gives its first box the
    // keyboard; a selection on one line of the page becomes the text sought.
    void open(Mode mode);
    // Esc: hides the bar, takes the marks away and gives the page the keyboard.
    void close();

    // The next match after the selection, going on from the start of the
    // page past its end (the status bar says so). With nothing sought yet it
    // opens the bar instead.
    void findNext();
    // Replaces the selection when it is a match, then finds the next one.
    void replaceOne();
    // Replaces every match as one step of undo; every byte outside the
    // matches stays as it was. Long work gets the progress box, and
    // "Отмена" leaves the page as it was.
    void replaceAll();
    // Moves to the start of the line whose number is in the line box,
    // counting lines as the saved file has them, not as they wrap.
    void goToLine();

    TLabel *Label1;
    TEdit *Edit1;
    TButton *Button1;
    TCheckBox *CheckBox1;
    TButton *Button2;
    TLabel *Label2;
    TEdit *Edit2;
    TButton *Button3;
    TButton *Button4;
    TLabel *Label3;
    TEdit *Edit3;
    TButton *Button5;
    TLabel *Label4;

private:
    // The text sought, as the page's bytes; nothing when the box holds a
    // character the code page lacks, which no page can hold either.
    std::shared_ptr<const ByteFinder> finder() const;
    bool findFrom(int position, bool typing);
    void searchAsTyped();
    void showMarks();
    void select(const QByteArray &bytes, qsizetype offset, qsizetype length);
    // Between a place in the page editor's view and an offset in its bytes.
    int viewPosition(const QByteArray &bytes, qsizetype offset) const;
    qsizetype byteOffset(const QByteArray &bytes, int position) const;
    void setStatus(const QString &text);
    void notFound();

    TMemo *m_page;
    TStatusBar *m_status;
    QWidget *m_findRow;
    QWidget *m_replaceRow;
    QWidget *m_lineRow;
    // Where typing in the find box searches from.
    int m_anchor = 0;
    QString m_lastStatus;
};

} // namespace kv
