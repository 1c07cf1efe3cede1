// Finding, replacing and counting lines in a text's bytes, against a plain
// byte-by-byte reference. The input: a byte of flags, the needle's length,
// the needle, then the text.
#include "text/textsearch.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The caller keeps at plus the needle's length within the text; without case, bytes are compared
// through the lowerCaseBytes table, indexed by byte value.
bool sameAt(const std::string &text, size_t at, const std::string &needle, bool matchCase)
{
    const auto &fold = kv::lowerCaseBytes();
    for (size_t i = 0; i < needle.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[at + i]);
        const auto b = static_cast<unsigned char>(needle[i]);
        if (matchCase ? a != b : fold[a] != fold[b])
            return false;
    }
    return true;
}

// "\r\n" counts as one break, and a lone "\r" or "\n" as one each; for "a\r\nb\rc" the starts are
// 0, 3 and 5.
std::vector<size_t> lineStarts(const std::string &text)
{
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            starts.push_back(++i + 1);
        else if (text[i] == '\r' || text[i] == '\n')
            starts.push_back(i + 1);
    }
    return starts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    // Needs a flag byte, a length byte and at least one needle byte.
    if (size < 3)
        return 0; // no needle: there is nothing to find
    const bool matchCase = data[0] & 1;
    // From 1 to 24 bytes, cut to what follows the two header bytes, so the needle is never empty:
    // with size 5 and data[1] = 40, 1 + 40 % 24 = 17, cut to 3, which leaves the text empty.
    const size_t length = std::min<size_t>(1 + data[1] % 24, size - 2);
    const std::string needle(reinterpret_cast<const char *>(data + 2), length);
    const std::string text(reinterpret_cast<const char *>(data + 2 + length), size - 2 - length);
    const QByteArrayView view(text.data(), qsizetype(text.size()));
    const kv::ByteFinder finder(QByteArrayView(needle.data(), qsizetype(needle.size())), matchCase);

    // Every match, found one after another.
    std::vector<qsizetype> want, got;
    // Every start is tried, so overlapping matches are all expected: "aa" in "aaa" is found at 0
    // and at 1.
    for (size_t at = 0; at + needle.size() <= text.size(); ++at)
        if (sameAt(text, at, needle, matchCase))
            want.push_back(qsizetype(at));
    // The search goes on from one past the last match, not past its end, so that overlapping
    // matches are found too.
    for (qsizetype at = finder.indexIn(view); at >= 0; at = finder.indexIn(view, at + 1))
        got.push_back(at);
    if (got != want)
        std::abort();

    // Going on from the start past the end.
    const qsizetype from = text.empty() ? 0 : qsizetype(data[0] >> 1) * qsizetype(text.size()) / 127;
    // The starting point comes from bits 1 to 7 of the flag byte, 0 to 127, scaled to the text:
    // 127 gives the text's end. The expected result is the first match at or after it, or else the
    // first match with wrapped set, or -1.
    const kv::FoundText found = kv::findWrapping(view, finder, from);
    qsizetype expected = -1;
    for (const qsizetype at : want)
        if (at >= from) {
            expected = at;
            break;
        }
    // Wrapping is expected only when matches exist but none lies at or after the starting point.
    const bool wrapped = expected < 0 && !want.empty();
    if (wrapped)
        expected = want.front();
    if (found.position != expected || found.wrapped != wrapped)
        std::abort();

    // Replacing every match that does not overlap an earlier one.
    std::string replaced;
    qsizetype count = 0;
    // Left to right, jumping past each match, so "aa" in "aaa" becomes "<>a" with a count of 1.
    for (size_t at = 0; at < text.size();) {
        if (at + needle.size() <= text.size() && sameAt(text, at, needle, matchCase)) {
            replaced += "<>";
            at += needle.size();
            ++count;
        } else {
            replaced += text[at++];
        }
    }
    const kv::ReplacedText result = kv::replaceAll(view, finder, "<>");
    if (result.count != count || (count > 0 && result.text.toStdString() != replaced))
        std::abort();

    // Lines as the saved file has them.
    const std::vector<size_t> starts = lineStarts(text);
    // Breaks are one fewer than line starts.
    if (kv::lineBreaks(view) != qsizetype(starts.size() - 1))
        std::abort();
    for (size_t line = 0; line < starts.size(); ++line) {
        if (kv::lineStart(view, qsizetype(line)) != qsizetype(starts[line]))
            std::abort();
        // Each line's start offset must map back to that line at column 0.
        const kv::LinePosition place = kv::linePositionOf(view, qsizetype(starts[line]));
        if (place.line != qsizetype(line) || place.column != 0)
            std::abort();
    }
    // A line number one past the last has no start: -1.
    if (kv::lineStart(view, qsizetype(starts.size())) != -1)
        std::abort();
    return 0;
}
