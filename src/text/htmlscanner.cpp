/*
 * Reads one line of HTML as a state machine. scanLine starts from the state the previous line
 * ended in and moves between text, tag, value, comment and declaration states. Each piece goes
 * through the mark helper, which merges it with a touching piece of the same kind, while runTo
 * handles the states that only a fixed closing string ends. The state it returns carries over the
 * line break, so the caller feeds each result into the call for the next line. All character tests
 * are ASCII only: any other character counts as neither letter, digit nor blank.
 */
#include "text/htmlscanner.h"

#include <algorithm>

namespace kv::HtmlScanner {
namespace {

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\r';
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexLetter(QChar c)
{
    return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isNameChar(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

// Quotes and "<" end a name as well, so in `a"b"` the name is "a" and the quote then opens a
// value.
bool endsAttributeName(QChar c)
{
    return isSpace(c) || c == u'=' || c == u'>' || c == u'/' || c == u'<' || c == u'"' || c == u'\'';
}

// The length of a character reference at `at` ("&amp;", "&#160;", "&#x41;"), or 0.
qsizetype entityLength(QStringView s, qsizetype at)
{
    // Worked cases: "&amp;" gives 5 and "&#x41;" gives 6. "&#;", "&#x;", "&amp" without ";" and
    // "&1;" all give 0.
    const qsizetype n = s.size();
    qsizetype i = at + 1;
    // The whole reference, ";" included, must lie within 40 characters of the "&". A longer one
    // counts as plain text.
    const qsizetype limit = std::min(n, at + 40);
    if (i < limit && s[i] == u'#') {
        ++i;
        const bool hex = i < limit && (s[i] == u'x' || s[i] == u'X');
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < limit && (isAsciiDigit(s[i]) || (hex && isHexLetter(s[i]))))
            ++i;
        if (i == digits)
            return 0;
    } else {
        if (i >= limit || !isAsciiLetter(s[i]))
            return 0;
        while (i < limit && (isAsciiLetter(s[i]) || isAsciiDigit(s[i])))
            ++i;
    }
    // The ";" must also fall inside the limit. Otherwise nothing was recognised.
    return i < limit && s[i] == u';' ? i + 1 - at : 0;
}

} // namespace

State scanLine(QStringView s, State state, QList<Token> *tokens)
{
    const qsizetype n = s.size();
    // Touching pieces of one kind become one; pieces the list held before
    // belong to another line and are left alone.
    const qsizetype first = tokens ? tokens->size() : 0;
    const auto mark = [tokens, first](qsizetype from, qsizetype to, Kind kind) {
        // With no list given, the scan only works out the state. Empty ranges are dropped, which
        // keeps every piece non-empty.
        if (!tokens || to <= from)
            return;
        if (tokens->size() > first && tokens->last().kind == kind && tokens->last().start + tokens->last().length == from)
            tokens->last().length += to - from;
        else
            tokens->append({from, to - from, kind});
    };
    qsizetype i = 0;
    // Marks the run up to and including `closer` as `kind` and goes on in
    // `after`; false when the line ends first, the run taking the rest of it.
    const auto runTo = [&](QStringView closer, Kind kind, State after) {
        // The search starts at the current position, so the opener's own characters can't close
        // it: "<!-->" stays an open comment. With no closer, the state is left unchanged, and the
        // next line goes on inside the same construct.
        const qsizetype end = s.indexOf(closer, i);
        if (end < 0) {
            mark(i, n, kind);
            return false;
        }
        mark(i, end + closer.size(), kind);
        i = end + closer.size();
        state = after;
        return true;
    };
    while (i < n) {
        switch (state) {
        case State::Comment:
            if (!runTo(QStringView(u"-->"), Kind::Comment, State::Text))
                return state;
            break;
        case State::Doctype:
            if (!runTo(QStringView(u">"), Kind::Doctype, State::Text))
                return state;
            break;
        case State::DoubleQuoted:
            if (!runTo(QStringView(u"\""), Kind::Value, State::Tag))
                return state;
            break;
        case State::SingleQuoted:
            if (!runTo(QStringView(u"'"), Kind::Value, State::Tag))
                return state;
            break;
        case State::Text: {
            // Plain text takes no piece. Only "<" and "&" can start something.
            while (i < n && s[i] != u'<' && s[i] != u'&')
                ++i;
            if (i == n)
                return state;
            if (s[i] == u'&') {
                // A lone "&" has length 0: nothing is marked and the scan steps over it as text.
                const qsizetype length = entityLength(s, i);
                mark(i, i + length, Kind::Entity);
                i += std::max<qsizetype>(length, 1);
            } else if (s.sliced(i).startsWith(u"<!--")) {
                mark(i, i + 4, Kind::Comment);
                i += 4;
                state = State::Comment;
            } else if (i + 1 < n && (s[i + 1] == u'!' || s[i + 1] == u'?')) {
                mark(i, i + 2, Kind::Doctype);
                i += 2;
                state = State::Doctype;
            } else {
                qsizetype k = i + 1;
                if (k < n && s[k] == u'/')
                    ++k;
                if (k < n && isAsciiLetter(s[k])) {
                    while (k < n && isNameChar(s[k]))
                        ++k;
                    mark(i, k, Kind::Tag);
                    state = State::Tag;
                    i = k;
                } else {
                    ++i; // a "<" that opens no tag, as in "a < b"
                }
            }
            break;
        }
        case State::Tag: {
            const QChar c = s[i];
            // A "/" counts as a blank unless it starts "/>", so `<br/ >` still closes at ">".
            if (isSpace(c) || (c == u'/' && !(i + 1 < n && s[i + 1] == u'>'))) {
                ++i;
            } else if (c == u'>' || c == u'/') {
                const qsizetype end = c == u'>' ? i + 1 : i + 2;
                mark(i, end, Kind::Tag);
                i = end;
                state = State::Text;
            } else if (c == u'<') {
                state = State::Text; // a tag left open: the next one starts here
            } else if (c == u'"' || c == u'\'') {
                // The opening quote is marked here and runTo marks the rest through the closing
                // quote. Both are Value, so they merge into one piece.
                mark(i, i + 1, Kind::Value);
                ++i;
                state = c == u'"' ? State::DoubleQuoted : State::SingleQuoted;
            } else if (c == u'=') {
                ++i;
                state = State::BeforeValue;
            } else {
                // The current character is none of the name's enders, since those were all handled
                // above. The name is therefore at least one character long, and the loop always
                // moves forward.
                qsizetype k = i;
                while (k < n && !endsAttributeName(s[k]))
                    ++k;
                mark(i, k, Kind::Attribute);
                i = k;
            }
            break;
        }
        case State::BeforeValue: {
            const QChar c = s[i];
            if (isSpace(c)) {
                ++i;
            } else if (c == u'"' || c == u'\'') {
                mark(i, i + 1, Kind::Value);
                ++i;
                state = c == u'"' ? State::DoubleQuoted : State::SingleQuoted;
            } else if (c == u'>') {
                // The position does not move, so the Tag state marks the ">" and closes the tag.
                state = State::Tag;
            } else if (c == u'<') {
                state = State::Text;
            } else {
                // The first character is none of blank, quote, ">" or "<", so at least one
                // character is taken. A "/" stays in the value: in `href=a/>` the value is "a/"
                // and the ">" closes the tag.
                qsizetype k = i; // a value without quotes
                while (k < n && !isSpace(s[k]) && s[k] != u'>')
                    ++k;
                mark(i, k, Kind::Value);
                i = k;
                state = State::Tag;
            }
            break;
        }
        }
    }
    // The line ended without closing a construct, e.g. inside a tag, so the next line starts in
    // that state.
    return state;
}

} // namespace kv::HtmlScanner
