#pragma once
// What the download tests share: the folder "C:\temp" the downloads go to,
// and the progress box of the real desktop services.
#include "support/testenv.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QDialog;

namespace kv::test {

// The folder that stands for "C:\temp" in `env`.
QString tempFolder(const TestEnv &env);
// Everything in "C:\temp", hidden files included.
QStringList tempEntries(const TestEnv &env);
// The bytes of the file at `path`; empty when it cannot be read.
QByteArray readFile(const QString &path);

// The progress box (of a download, a page check, a replacement) while it is shown, else nullptr.
QDialog *shownProgressBox();

// While it lives, every progress box that shows has its "Отмена" clicked at
// once, before the work it stands for can end.
class CancelEveryProgressBox : public QObject
{
public:
    CancelEveryProgressBox();
    ~CancelEveryProgressBox() override;
    int cancelled = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_previousDelay;
};

} // namespace kv::test
