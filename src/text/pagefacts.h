#pragma once
// What the page check needs to know of a page's head, read from its bytes
// as a browser reads them: comments and the insides of scripts and styles
// declare nothing. Also the one fix the check offers: declaring the
// character set the program writes pages in.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace kv {

struct PageFacts
{
    // The first "<head>" tag: where it starts and where it ends.
    qsizetype headAt = -1;
    qsizetype headEnd = -1;
    // The first <meta> that declares the character set, and the name it gives.
    qsizetype charsetAt = -1;
    QByteArray charset;
    // The first "<title>" tag, and whether nothing but blanks stands between it and "</title>".
    qsizetype titleAt = -1;
    bool titleEmpty = false;
};

PageFacts readPageFacts(QByteArrayView page);

// The line that declares the character set of the program's pages.
QByteArray charsetDeclaration();

// The page with that line on a line of its own right after its "<head>"
// tag, or nothing when the page has no "<head>".
std::optional<QByteArray> withCharsetDeclared(QByteArrayView page);

// The bytes of a page (Windows-1251) whose characters a browser that reads
// the page in `charset` does not get: the first one and how many there are.
struct ForeignCharacters
{
    bool knownCharset = true;
    qsizetype first = -1;
    qsizetype count = 0;
};
ForeignCharacters charactersOutside(QByteArrayView page, QByteArrayView charset);

} // namespace kv
