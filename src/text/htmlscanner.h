#pragma once
// Reads the HTML of a page one line at a time into coloured pieces: tags,
// attributes, values, comments, declarations and character references. A
// line is read from the state the line before it left, so any line can be
// read again on its own once that state is known.
#include <QList>
#include <QStringView>

namespace kv::HtmlScanner {

enum class Kind : quint8 { Tag, Attribute, Value, Comment, Entity, Doctype };
inline constexpr int KindCount = 6;

// Where a line starts: in text, or inside a construct an earlier line opened.
enum class State : quint8 { Text, Comment, Doctype, Tag, BeforeValue, DoubleQuoted, SingleQuoted };
inline constexpr int StateCount = 7;

struct Token
{
    qsizetype start;
    qsizetype length;
    Kind kind;
    friend bool operator==(const Token &, const Token &) = default;
};

// Reads one line that starts in `state`, appends its coloured pieces to
// `tokens` (when given) and returns the state in which the next line
// starts. The pieces are in order, never empty and never overlap, and two
// touching pieces are of different kinds. It knows tags, attributes,
// values, comments, declarations and character references, no more: what a
// script or style element holds is read as HTML too, and a "<" that opens
// no tag is text. The work is linear in the line's length.
State scanLine(QStringView line, State state, QList<Token> *tokens);

} // namespace kv::HtmlScanner
