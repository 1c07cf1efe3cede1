#pragma once
// Finding and replacing text in the bytes of a text box, and its lines as
// the saved file has them. Work happens on the bytes themselves: a 20 MB
// page is searched without turning it into Unicode first, and a replacement
// leaves every byte outside the matches exactly as it was.
#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <atomic>

namespace kv {

// One text to find, with or without regard to letter case. Without it,
// letters of the code page match their other case, Cyrillic included
// ("Ё" and "ё" too).
class ByteFinder
{
public:
    ByteFinder(QByteArrayView needle, bool matchCase);

    qsizetype size() const { return m_needle.size(); }
    bool isEmpty() const { return m_needle.isEmpty(); }
    // The first match that starts at or after `from`, or -1.
    qsizetype indexIn(QByteArrayView text, qsizetype from = 0) const;
    // Whether `text` is exactly one match.
    bool matches(QByteArrayView text) const;

private:
    const std::array<unsigned char, 256> *m_fold;
    // The needle as folded bytes, and how far a byte at the end of the
    // window lets the window move on (Boyer-Moore-Horspool).
    QByteArray m_needle;
    std::array<qsizetype, 256> m_skip{};
    // The bytes that stand for the needle's first and last byte (one, or a
    // letter in both cases): where both are few, sixteen places are tried at once.
    std::array<unsigned char, 2> m_first{};
    std::array<unsigned char, 2> m_last{};
    bool m_wide = false;
};

// The byte each byte of the code page stands for when letter case does not count.
const std::array<unsigned char, 256> &lowerCaseBytes();

struct FoundText
{
    qsizetype position = -1;
    // The search went past the end and on from the start.
    bool wrapped = false;
};

// The next match at or after `from`; past the end it goes on from the start.
FoundText findWrapping(QByteArrayView text, const ByteFinder &finder, qsizetype from);

struct ReplacedText
{
    QByteArray text;
    qsizetype count = 0;
    bool cancelled = false;
};

// Every match replaced by `replacement`, from the start on; matches do not
// overlap. Long work: `cancel` (when given) ends it early with `cancelled`
// set and no text, and `done` follows the bytes read so far.
ReplacedText replaceAll(QByteArrayView text, const ByteFinder &finder, QByteArrayView replacement,
                        const std::atomic<bool> *cancel = nullptr, std::atomic<qint64> *done = nullptr);

// Lines as the saved file has them: a CR LF pair, a lone CR and a lone LF
// each end one; wrapping on screen has nothing to do with them.
struct LinePosition
{
    qsizetype line = 0;   // from 0
    qsizetype column = 0; // bytes from the start of the line
};
// The number of line breaks in `text`.
qsizetype lineBreaks(QByteArrayView text);
LinePosition linePositionOf(QByteArrayView text, qsizetype offset);
// Where line `line` (from 0) starts, or -1 when the text has fewer lines.
qsizetype lineStart(QByteArrayView text, qsizetype line);

} // namespace kv
