/*
 * Builds the messages of errors that end a command, and the reasons those messages quote. System
 * reasons are decoded from the locale's encoding and lose their trailing blanks and periods. The
 * program's own reasons follow the language that those system reasons come in.
 */
#include "text/errors.h"

#include "text/filenames.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <langinfo.h>
#endif

namespace kv {

// The message is held as UTF-8 in the std::runtime_error, and message() decodes it back.
Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString withFinalPeriod(const QString &message)
{
    // For example, "Done" gets its period, since 'e' is above '.'; an empty message stays empty.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString trimmedReason(QString reason)
{
    while (!reason.isEmpty()) {
        const QChar c = reason.back();
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'.')
            break;
        reason.chop(1);
    }
    return reason;
}

QString systemReason(int errnoValue)
{
    // The system words its reasons in the language and the encoding of the
    // locale (Russian in Windows-1251 under ru_RU.CP1251, say), whatever Qt
    // takes the local encoding to be.
    const char *reason = std::strerror(errnoValue);
#ifndef Q_OS_WIN
    // When Qt knows no encoding by the locale's codeset name, or the bytes do not decode cleanly
    // in it, Qt's local 8-bit decoding is used instead.
    QStringDecoder decoder(nl_langinfo(CODESET));
    if (decoder.isValid()) {
        const QString decoded = decoder.decode(QByteArrayView(reason));
        if (!decoder.hasError())
            return trimmedReason(decoded);
    }
#endif
    return trimmedReason(QString::fromLocal8Bit(reason));
}

QString ownReason(const char *english, const char *russian)
{
    // The reason for a missing file serves as a sample: any Cyrillic letter in it marks the system
    // as Russian.
    const QString sample = systemReason(ENOENT);
    const bool russianSystem = std::any_of(sample.cbegin(), sample.cend(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
    return QString::fromUtf8(russianSystem ? russian : english);
}

Error cannotOpenFile(const QString &fullPath, const QString &reason)
{
    return Error(QStringLiteral("Cannot open file \"%1\". %2").arg(fileNames::displayName(fullPath), trimmedReason(reason)));
}

Error cannotCreateFile(const QString &fullPath, const QString &reason)
{
    return Error(QStringLiteral("Cannot create file \"%1\". %2").arg(fileNames::displayName(fullPath), trimmedReason(reason)));
}

Error streamWriteError()
{
    return Error(QStringLiteral("Stream write error"));
}

Error textExceedsCapacity()
{
    return Error(QStringLiteral("Text exceeds memo capacity"));
}

} // namespace kv
