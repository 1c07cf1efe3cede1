/*
 * Decodes the JPEG resource once, on the first call, and returns that same image to every caller;
 * a resource that cannot be opened yields a null image.
 */
#include "windows/project/dialogpicture.h"

#include "platform/jpeg/jpeg.h"

#include <QFile>

namespace kv {

const QImage &dialogPicture()
{
    static const QImage picture = [] {
        QFile file(QStringLiteral(":/resources/picture.jpg"));
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        return decodeJpeg(file.readAll());
    }();
    return picture;
}

QString dialogPictureDescription()
{
    return QStringLiteral("Лист бумаги с карандашом");
}

} // namespace kv
