// The HTML scanner of the page editor's colours on any text, checked for
// properties a colouring can rely on:
// - every line's pieces lie in order inside it, never empty, never
//   overlapping, touching ones of different kinds, so there are no more
//   pieces than characters;
// - each piece opens and closes as its kind does (a tag with "<" and a
//   letter, a comment with "<!--" and "-->", ...), unless the line starts
//   or ends inside it;
// - a construct left open at the end of a line is coloured to its end;
// - every state is one of the scanner's own;
// - a line read again from the state the lines above it left, as the
//   colouring does when it starts at the top of the view, gives the same
//   pieces and state: with or without pieces asked for, into an empty list
//   or after another line's pieces, and in whatever order lines are read.
// The input: Windows-1251 bytes, as a page holds them, in lines split at LF.
#include "text/codepage.h"
#include "text/htmlscanner.h"

#include <cstdlib>
#include <vector>

using namespace kv::HtmlScanner;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isLetterOrDigit(QChar c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9');
}

bool isTagNameChar(QChar c)
{
    return isLetterOrDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

bool endsAttribute(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\r' || c == u'=' || c == u'>' || c == u'/' || c == u'<' || c == u'"'
           || c == u'\'';
}

// The kind a line ending in `state` leaves open, or KindCount.
int openKind(State state)
{
    switch (state) {
    case State::Comment:
        return int(Kind::Comment);
    case State::Doctype:
        return int(Kind::Doctype);
    case State::DoubleQuoted:
    case State::SingleQuoted:
        return int(Kind::Value);
    default:
        return KindCount;
    }
}

// The shape of one line's pieces, read from `start` to `end`.
void checkPieces(QStringView line, const Token *tokens, qsizetype count, State start, State end)
{
    const qsizetype n = line.size();
    require(count <= n);
    qsizetype done = 0;
    for (qsizetype t = 0; t < count; ++t) {
        const Token &token = tokens[t];
        require(int(token.kind) >= 0 && int(token.kind) < KindCount);
        require(token.length > 0 && token.start >= done && token.start + token.length <= n);
        if (t > 0 && token.start == done)
            require(token.kind != tokens[t - 1].kind);
        done = token.start + token.length;
        const QStringView text = line.sliced(token.start, token.length);
        const bool first = token.start == 0, last = done == n;
        switch (token.kind) {
        case Kind::Tag:
            require((text.size() >= 2 && text[0] == u'<' && isLetter(text[1]))
                    || (text.size() >= 3 && text.startsWith(u"</") && isLetter(text[2])) || text.startsWith(u">")
                    || text.startsWith(u"/>"));
            // A tag's name is read whole.
            require(text.endsWith(u'>') || (isTagNameChar(text.back()) && (last || !isTagNameChar(line[done]))));
            break;
        case Kind::Attribute:
            for (const QChar c : text)
                require(!endsAttribute(c));
            require(last || endsAttribute(line[done]));
            break;
        case Kind::Entity:
            require(text.size() >= 3 && text.front() == u'&' && text.back() == u';');
            for (const QChar c : text)
                require(isLetterOrDigit(c) || c == u'&' || c == u'#' || c == u';');
            break;
        case Kind::Comment:
            require(text.startsWith(u"<!--") || (first && start == State::Comment));
            require(text.endsWith(u"-->") || (last && end == State::Comment));
            break;
        case Kind::Doctype:
            require(text.startsWith(u"<!") || text.startsWith(u"<?") || (first && start == State::Doctype));
            require(text.endsWith(u'>') || (last && end == State::Doctype));
            break;
        case Kind::Value:
            break;
        }
    }
    if (openKind(end) != KindCount && n > 0)
        require(count > 0 && done == n && int(tokens[count - 1].kind) == openKind(end));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString text = kv::fromCp1251(QByteArrayView(data, qsizetype(size)));
    std::vector<QStringView> lines;
    for (const QStringView line : QStringView(text).tokenize(u'\n'))
        lines.push_back(line);

    // The state before each line, read from the top without pieces.
    std::vector<State> states{State::Text};
    for (const QStringView line : lines) {
        const State next = scanLine(line, states.back(), nullptr);
        require(int(next) >= 0 && int(next) < StateCount);
        states.push_back(next);
    }

    // Each line's pieces, read after the pieces of the lines above it.
    QList<Token> all;
    std::vector<qsizetype> firstOf;
    for (size_t k = 0; k < lines.size(); ++k) {
        // Only the last piece could be touched: the one a careless reader joins to.
        const qsizetype had = all.size();
        const Token lastBefore = had > 0 ? all.back() : Token{};
        firstOf.push_back(had);
        require(scanLine(lines[k], states[k], &all) == states[k + 1]);
        require(had == 0 || all[had - 1] == lastBefore);
        checkPieces(lines[k], all.constData() + firstOf[k], all.size() - firstOf[k], states[k], states[k + 1]);
    }
    firstOf.push_back(all.size());

    // Read again from the bottom up, each from the state recorded before it.
    for (size_t k = lines.size(); k-- > 0;) {
        QList<Token> tokens;
        require(scanLine(lines[k], states[k], &tokens) == states[k + 1]);
        require(tokens == all.sliced(firstOf[k], firstOf[k + 1] - firstOf[k]));
    }
    return 0;
}
