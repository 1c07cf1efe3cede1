#include "text/codepage.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace kv {
namespace {

struct CodePage
{
    std::array<char16_t, 256> toUnicode{};
    // The byte of each UTF-16 code unit from 0x80 on; 0 where the code page
    // has none. A flat table: text is encoded a character at a time.
    std::array<unsigned char, 0x10000> fromUnicode{};

    CodePage()
    {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder decoder("windows-1251");
        const QString decoded = decoder(all);
        Q_ASSERT(decoded.size() == 256);
        for (int i = 0; i < 256; ++i) {
            toUnicode[i] = decoded.at(i).unicode();
            if (i >= 0x80 && toUnicode[i] != QChar::ReplacementCharacter)
                fromUnicode[toUnicode[i]] = static_cast<unsigned char>(i);
        }
    }
};

const CodePage &codePage()
{
    static const CodePage table;
    return table;
}

// A widget's line and paragraph separators stand for line breaks (textOfView).
bool inCodePage(char16_t c, const CodePage &table)
{
    return c < 0x80 || table.fromUnicode[c] != 0 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

char encodeOne(char16_t c, const CodePage &table)
{
    if (c < 0x80)
        return char(c);
    const unsigned char byte = table.fromUnicode[c];
    return byte ? char(byte) : '?';
}

} // namespace

QString fromCp1251(QByteArrayView bytes)
{
    const CodePage &table = codePage();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (const char b : bytes)
        *dst++ = table.toUnicode[static_cast<unsigned char>(b)];
    return out;
}

QByteArray toCp1251(QStringView text)
{
    const CodePage &table = codePage();
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    for (const QChar c : text)
        *dst++ = encodeOne(c.unicode(), table);
    return out;
}

QByteArray cp(const char *utf8)
{
    return toCp1251(QString::fromUtf8(utf8));
}

bool fitsCodePage(QStringView text)
{
    const CodePage &table = codePage();
    for (const QChar c : text)
        if (!inCodePage(c.unicode(), table))
            return false;
    return true;
}

QString standInFor(QStringView text, Stand stand)
{
    const CodePage &table = codePage();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (inCodePage(c, table)) {
            out.append(QChar(c));
            continue;
        }
        if (stand == Stand::Question) {
            out.append(u'?');
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
                ++i;
            continue;
        }
        char32_t point = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            point = QChar::surrogateToUcs4(c, text[++i].unicode());
        else if (QChar::isSurrogate(c))
            point = QChar::ReplacementCharacter; // half of a pair stands for no character
        out.append(QStringLiteral("&#%1;").arg(uint(point)));
    }
    return out;
}

QString viewOfText(QByteArrayView bytes)
{
    const CodePage &table = codePage();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const unsigned char *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *end = src + bytes.size();
    // Runs between CRs go through the table without a test per byte; the
    // CR of each CR LF pair is left out, as the LF stands for the pair.
    while (src != end) {
        const auto *cr = static_cast<const unsigned char *>(std::memchr(src, '\r', size_t(end - src)));
        const unsigned char *runEnd = cr ? cr : end;
        for (; src != runEnd; ++src)
            *dst++ = table.toUnicode[*src];
        if (!cr)
            break;
        if (cr + 1 == end || cr[1] != '\n')
            *dst++ = u'\r';
        ++src;
    }
    out.truncate(dst - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

QByteArray textOfView(QStringView raw)
{
    const CodePage &table = codePage();
    const auto isBreak = [](char16_t u) { return u == u'\n' || u == QChar::ParagraphSeparator || u == QChar::LineSeparator; };
    // Sized once (a break is two bytes) and filled without a test of room
    // per character: a whole page is rebuilt after each pause in typing.
    qsizetype breaks = 0;
    for (const QChar c : raw)
        breaks += isBreak(c.unicode());
    QByteArray out(raw.size() + breaks, Qt::Uninitialized);
    char *dst = out.data();
    for (const QChar c : raw) {
        const char16_t u = c.unicode();
        if (isBreak(u)) {
            *dst++ = '\r';
            *dst++ = '\n';
        } else {
            *dst++ = encodeOne(u, table);
        }
    }
    return out;
}

} // namespace kv
