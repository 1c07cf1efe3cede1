/*
 * Declares the desktop services with no state of their own, whose overrides show boxes and
 * dialogs, open files or addresses, and download through a progress box.
 */
#pragma once
#include "platform/desktop/desktopservices.h"

namespace kv {

class RealDesktopServices : public DesktopServices
{
public:
    void messageBox(const QString &text) override;
    void errorBox(const QString &text) override;
    // Empty when the dialog is cancelled or yields no name; it opens in the working folder.
    std::optional<QString> openFileDialog(QWidget *owner, const QString &filter) override;
    void beep() override;
    void sleep(int milliseconds) override;
    // A target containing "://" opens as an address, anything else as a file.
    void shellOpen(const QString &target, ShowMode mode) override;
    bool download(const QString &url, const QString &path) override;
};

// "Проект|*.wp;*.txt|Все|*.*" -> "Проект (*.wp *.txt);;Все (*.*)"
QString qtFileFilter(const QString &filter);

} // namespace kv
