/*
 * Keeps the box caption and the installed services in file-local variables; services() ends the
 * program through qFatal while none are installed.
 */
#include "platform/desktop/desktopservices.h"

#include <QtGlobal>

namespace kv {
namespace {
DesktopServices *installed = nullptr;
QString caption;
} // namespace

void setBoxCaption(const QString &text)
{
    caption = text;
}

QString boxCaption()
{
    return caption;
}

DesktopServices &services()
{
    if (!installed)
        qFatal("no desktop services installed");
    return *installed;
}

void setServices(DesktopServices *replacement)
{
    installed = replacement;
}

} // namespace kv
