/*
 * Scans a page's raw bytes for a few facts about its head: the first <head>, the first <meta> that
 * declares a character set, and the first <title> together with whether it is blank. Like a
 * browser, it skips comments and the contents of title, script, style and textarea. readPageFacts
 * jumps from "<" to "<" with memchr and reads each start tag into a fixed-size StartTag of views
 * into the page. It then acts on the tag's name, using declaredCharset and findWord for the
 * details. withCharsetDeclared uses readPageFacts to place charsetDeclaration after <head>.
 * charactersOutside checks the page, read as Windows-1251, byte by byte against another character
 * set. All name matching ignores ASCII case.
 */
#include "text/pagefacts.h"

#include "text/codepage.h"

#include <QStringEncoder>

#include <array>
#include <cstring>

namespace kv {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameLetters(QByteArrayView text, QByteArrayView lowerWord)
{
    // Only `text` is lowered, so `lowerWord` must already be in lower case: "HEAD" matches "head",
    // but "head" does not match "HEAD".
    if (text.size() != lowerWord.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (lower(text[i]) != lowerWord[i])
            return false;
    return true;
}

QByteArray lowered(QByteArrayView text)
{
    // Only ASCII capitals change. Bytes 0x80 and above are copied as they are.
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = lower(text[i]);
    return out;
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Where `lowerWord` next starts at or after `from`, in any letter case; or the end.
qsizetype findWord(QByteArrayView page, qsizetype from, QByteArrayView lowerWord)
{
    // The words sought start with a letter or "<", each byte of which is
    // found with memchr; a letter's capital needs a pass of its own.
    const char first = lowerWord[0];
    // For "<" the capital is the same byte, so only one memchr pass is made.
    const char capital = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    // Each round jumps straight to the next candidate byte. When the candidate fails to match, the
    // loop's increment moves past it.
    for (qsizetype at = from; at + lowerWord.size() <= page.size(); ++at) {
        const qsizetype left = page.size() - at;
        const char *hit = static_cast<const char *>(std::memchr(page.data() + at, first, size_t(left)));
        if (capital != first) {
            const char *upper = static_cast<const char *>(std::memchr(page.data() + at, capital, size_t(left)));
            // The earlier of the two hits is taken, so no candidate is skipped.
            if (!hit || (upper && upper < hit))
                hit = upper;
        }
        if (!hit)
            break;
        at = hit - page.data();
        // The size is checked again because the hit may lie too close to the end for the whole
        // word.
        if (at + lowerWord.size() <= page.size() && sameLetters(page.sliced(at, lowerWord.size()), lowerWord))
            return at;
    }
    // "Not found" is the page size rather than -1. Callers compare the result against the size.
    return page.size();
}

struct Attribute
{
    QByteArrayView name;
    QByteArrayView value;
};

// One start tag: its name as written, its attributes and where it ends.
struct StartTag
{
    QByteArrayView name;
    // Only the first eight attributes are kept. Later ones are read past but not stored, so
    // value() misses them.
    std::array<Attribute, 8> attributes;
    int attributeCount = 0;
    // One past the closing ">", or the page's size when the tag never closes.
    qsizetype end = 0;

    // The first attribute of that name wins. A missing attribute, or one written without "=",
    // gives a null view, while `charset=""` gives an empty view that is not null.
    QByteArrayView value(QByteArrayView lowerName) const
    {
        for (int i = 0; i < attributeCount; ++i)
            if (sameLetters(attributes[size_t(i)].name, lowerName))
                return attributes[size_t(i)].value;
        return {};
    }
};

// Reads the start tag at `at` (its "<" followed by a letter).
StartTag readStartTag(QByteArrayView page, qsizetype at)
{
    const qsizetype n = page.size();
    StartTag tag;
    qsizetype i = at + 1;
    const qsizetype nameStart = i;
    // The name runs to a blank, ">" or "/": "<meta charset=x>" gives the name "meta".
    while (i < n && !isBlank(page[i]) && page[i] != '>' && page[i] != '/')
        ++i;
    tag.name = page.sliced(nameStart, i - nameStart);
    while (i < n && page[i] != '>') {
        if (isBlank(page[i]) || page[i] == '/') {
            ++i;
            continue;
        }
        const qsizetype name = i;
        while (i < n && !isBlank(page[i]) && page[i] != '=' && page[i] != '>' && page[i] != '/')
            ++i;
        Attribute attribute{page.sliced(name, i - name), {}};
        // `j` looks past blanks for "=" without moving `i`. If no "=" follows, the blanks are
        // skipped in the next round, which lets `a = "b"` be read as one attribute.
        qsizetype j = i;
        while (j < n && isBlank(page[j]))
            ++j;
        if (j < n && page[j] == '=') {
            ++j;
            while (j < n && isBlank(page[j]))
                ++j;
            // A ">" inside quotes does not end the tag. An unclosed quote runs to the end of the
            // page.
            if (j < n && (page[j] == '"' || page[j] == '\'')) {
                const char quote = page[j];
                const qsizetype value = ++j;
                while (j < n && page[j] != quote)
                    ++j;
                attribute.value = page.sliced(value, j - value);
                if (j < n)
                    ++j;
            } else {
                const qsizetype value = j;
                while (j < n && !isBlank(page[j]) && page[j] != '>')
                    ++j;
                attribute.value = page.sliced(value, j - value);
            }
            i = j;
        }
        // A stray "=" leaves the name empty, so its value is read past and dropped.
        if (i == name)
            ++i; // a stray "=" or quote: not an attribute
        else if (!attribute.name.isEmpty() && tag.attributeCount < int(tag.attributes.size()))
            tag.attributes[size_t(tag.attributeCount++)] = attribute;
    }
    tag.end = i < n ? i + 1 : n;
    return tag;
}

// The character set a <meta> tag declares, if it declares one.
std::optional<QByteArrayView> declaredCharset(const StartTag &meta)
{
    // A charset attribute decides the matter even when it is empty after trimming. In that case
    // the result is an empty name, not nothing.
    if (const QByteArrayView charset = meta.value("charset"); !charset.isNull())
        return trimmed(charset);
    if (!sameLetters(trimmed(meta.value("http-equiv")), "content-type"))
        return std::nullopt;
    const QByteArrayView content = meta.value("content");
    // For content="text/html; charset=windows-1251", "charset" is found at 11. Skipping its 7
    // letters puts `i` on "=" at 18, and the value runs from 19 to the end: "windows-1251".
    const qsizetype at = findWord(content, 0, "charset");
    if (at >= content.size())
        return std::nullopt;
    qsizetype i = at + 7;
    while (i < content.size() && isBlank(content[i]))
        ++i;
    if (i >= content.size() || content[i] != '=')
        return std::nullopt;
    ++i;
    // Quotes are skipped too, so charset="x" inside the content gives x.
    while (i < content.size() && (isBlank(content[i]) || content[i] == '"' || content[i] == '\''))
        ++i;
    const qsizetype start = i;
    while (i < content.size() && !isBlank(content[i]) && content[i] != ';' && content[i] != '"' && content[i] != '\'')
        ++i;
    // This can be empty, as for "charset=;", which still counts as a declaration.
    return content.sliced(start, i - start);
}

// A browser's names for the code pages it reads otherwise than their name says.
QByteArray canonicalCharset(QByteArrayView name)
{
    // The result is always trimmed and lower-cased, e.g. " UTF-8" becomes "utf-8". Only the listed
    // labels are renamed.
    const QByteArray lowerName = lowered(trimmed(name));
    for (const char *latin : {"ascii", "us-ascii", "iso-8859-1", "iso8859-1", "latin1", "l1"})
        if (lowerName == latin)
            return "windows-1252";
    for (const char *cyrillic : {"cp1251", "x-cp1251"})
        if (lowerName == cyrillic)
            return "windows-1251";
    return lowerName;
}

} // namespace

PageFacts readPageFacts(QByteArrayView page)
{
    PageFacts facts;
    const qsizetype n = page.size();
    qsizetype i = 0;
    while (i < n) {
        // Only the next "<" matters. Bytes in between are text.
        const void *hit = std::memchr(page.data() + i, '<', size_t(n - i));
        if (!hit)
            break;
        const qsizetype at = static_cast<const char *>(hit) - page.data();
        const QByteArrayView rest = page.sliced(at);
        // An unclosed comment hides the rest of the page.
        if (rest.startsWith("<!--")) {
            const qsizetype end = page.indexOf("-->", at + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (at + 1 >= n || !isLetter(page[at + 1])) {
            // An end tag, a declaration, or a "<" that opens nothing.
            i = at + 1;
            continue;
        }
        // The scan goes on after the tag. Its attributes are never searched for further tags.
        const StartTag tag = readStartTag(page, at);
        i = tag.end;
        const auto is = [&tag](QByteArrayView lowerName) { return sameLetters(tag.name, lowerName); };
        // Only the first head counts. A later <head> falls through every branch and is ignored.
        if (is("head") && facts.headAt < 0) {
            facts.headAt = at;
            facts.headEnd = tag.end;
        } else if (is("meta") && facts.charsetAt < 0) {
            if (const auto charset = declaredCharset(tag)) {
                facts.charsetAt = at;
                facts.charset = charset->toByteArray();
            }
        } else if (is("title") || is("script") || is("style") || is("textarea")) {
            // Their text is not markup: it runs to their end tag.
            const QByteArray endTag = "</" + lowered(tag.name);
            // If the end tag is missing, `end` is the page's size and the rest of the page is
            // taken as this element's text.
            const qsizetype end = findWord(page, tag.end, endTag);
            if (is("title") && facts.titleAt < 0) {
                facts.titleAt = at;
                facts.titleEmpty = true;
                // "<title> \xA0</title>" is blank: byte 0xA0 is the no-break space in
                // Windows-1251.
                for (const char c : page.sliced(tag.end, end - tag.end))
                    facts.titleEmpty = facts.titleEmpty && (isBlank(c) || c == '\xA0');
            }
            // The scan resumes at the end tag's "<". The "/" after it is not a letter, so that tag
            // is stepped over.
            i = end;
        }
    }
    return facts;
}

QByteArray charsetDeclaration()
{
    return QByteArrayLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
}

std::optional<QByteArray> withCharsetDeclared(QByteArrayView page)
{
    const PageFacts facts = readPageFacts(page);
    // Without a <head> there is nowhere to insert. A declaration already on the page is not
    // checked here.
    if (facts.headEnd < 0)
        return std::nullopt;
    const qsizetype at = facts.headEnd;
    QByteArray inserted = "\r\n" + charsetDeclaration();
    // The line is always preceded by CRLF. A trailing CRLF is added only when the page goes on
    // without a line break: "<head><title>" becomes "<head>\r\n<meta …>\r\n<title>".
    if (at < page.size() && page[at] != '\r' && page[at] != '\n')
        inserted += "\r\n";
    QByteArray out;
    out.reserve(page.size() + inserted.size());
    out.append(page.first(at));
    out.append(inserted);
    out.append(page.sliced(at));
    return out;
}

ForeignCharacters charactersOutside(QByteArrayView page, QByteArrayView charset)
{
    ForeignCharacters found;
    const QByteArray name = canonicalCharset(charset);
    // The pages are Windows-1251, so declaring that set leaves nothing foreign.
    if (name == "windows-1251")
        return found;
    // A name Qt cannot encode returns zero counts with knownCharset false.
    if (!QStringEncoder(name.constData()).isValid()) {
        found.knownCharset = false;
        return found;
    }
    // Which bytes a browser reading `name` takes for the same character:
    // ASCII everywhere; each other byte where `name` writes its character
    // as that very byte.
    std::array<bool, 256> same{};
    for (int b = 0; b < 256; ++b) {
        if (b < 0x80) {
            same[size_t(b)] = true;
            continue;
        }
        // A fresh encoder each time: an error stays with the one that had it.
        QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
        const char byte = char(b);
        const QByteArray encoded = encoder.encode(fromCp1251(QByteArrayView(&byte, 1)));
        same[size_t(b)] = !encoder.hasError() && encoded.size() == 1 && encoded[0] == byte;
    }
    for (qsizetype i = 0; i < page.size(); ++i) {
        if (same[static_cast<unsigned char>(page[i])])
            continue;
        if (found.first < 0)
            found.first = i;
        ++found.count;
    }
    return found;
}

} // namespace kv
