#include "text/textsearch.h"

#include "text/codepage.h"

#include <QString>

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv {
namespace {

const std::array<unsigned char, 256> &sameBytes()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

const unsigned char *bytesOf(QByteArrayView text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

// How many line breaks the bytes [from, to) of `p` hold; `p[from - 1]`, when
// there is one, tells whether an LF at `from` ends a pair begun before. A
// break is a CR, or an LF that does not follow a CR.
qsizetype breaksBetween(const unsigned char *p, qsizetype from, qsizetype to)
{
    qsizetype breaks = 0;
    qsizetype i = from;
    const auto scalar = [&](qsizetype end) {
        for (; i < end; ++i)
            breaks += p[i] == '\r' || (p[i] == '\n' && !(i > 0 && p[i - 1] == '\r'));
    };
#ifdef __SSE2__
    // Sixteen bytes at a time, each lane counting its breaks up to 255
    // before the counts are added up: the page is read at memory speed.
    scalar(std::min(to, std::max<qsizetype>(from, 1)));
    const __m128i crs = _mm_set1_epi8('\r');
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= to) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && i + 16 <= to; ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 1));
            const __m128i isCr = _mm_cmpeq_epi8(v, crs);
            const __m128i loneLf = _mm_andnot_si128(_mm_cmpeq_epi8(before, crs), _mm_cmpeq_epi8(v, lfs));
            // A match is -1 in its lane.
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(isCr, loneLf));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        breaks += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    scalar(to);
    return breaks;
}

} // namespace

const std::array<unsigned char, 256> &lowerCaseBytes()
{
    // Built once from the code page itself: each byte's character, in lower
    // case, back as a byte where the code page has it.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString lower = fromCp1251(QByteArrayView(&byte, 1)).toLower();
            const QByteArray back = toCp1251(lower);
            const bool kept = back.size() == 1 && fromCp1251(back) == lower;
            t[size_t(b)] = kept ? static_cast<unsigned char>(back[0]) : static_cast<unsigned char>(b);
        }
        return t;
    }();
    return table;
}

ByteFinder::ByteFinder(QByteArrayView needle, bool matchCase)
    : m_fold(matchCase ? &sameBytes() : &lowerCaseBytes())
{
    const auto &fold = *m_fold;
    m_needle.resize(needle.size());
    for (qsizetype i = 0; i < needle.size(); ++i)
        m_needle[i] = char(fold[static_cast<unsigned char>(needle[i])]);
    const qsizetype m = m_needle.size();
    m_skip.fill(std::max<qsizetype>(m, 1));
    for (qsizetype i = 0; i + 1 < m; ++i)
        m_skip[static_cast<unsigned char>(m_needle[i])] = m - 1 - i;
    if (m == 0)
        return;
    // Every byte that folds to the needle's first and to its last byte.
    const auto standFor = [&fold](unsigned char folded, std::array<unsigned char, 2> &bytes) {
        int count = 0;
        for (int b = 0; b < 256; ++b) {
            if (fold[size_t(b)] != folded)
                continue;
            if (count == 2)
                return false;
            bytes[size_t(count++)] = static_cast<unsigned char>(b);
        }
        if (count == 1)
            bytes[1] = bytes[0];
        return count > 0;
    };
    m_wide = standFor(static_cast<unsigned char>(m_needle[0]), m_first)
             && standFor(static_cast<unsigned char>(m_needle[m - 1]), m_last);
}

qsizetype ByteFinder::indexIn(QByteArrayView text, qsizetype from) const
{
    const qsizetype m = m_needle.size();
    const qsizetype n = text.size();
    if (m == 0 || from < 0 || from > n - m)
        return -1;
    const auto &fold = *m_fold;
    const unsigned char *t = bytesOf(text);
    const auto *needle = reinterpret_cast<const unsigned char *>(m_needle.constData());
    if (m == 1 && m_fold == &sameBytes()) {
        const void *hit = std::memchr(t + from, needle[0], size_t(n - from));
        return hit ? static_cast<const unsigned char *>(hit) - t : -1;
    }
#ifdef __SSE2__
    if (m_wide) {
        // Sixteen places at a time: those whose first and last bytes both
        // fit are compared whole (the "first and last byte" filter).
        const __m128i first0 = _mm_set1_epi8(char(m_first[0])), first1 = _mm_set1_epi8(char(m_first[1]));
        const __m128i last0 = _mm_set1_epi8(char(m_last[0])), last1 = _mm_set1_epi8(char(m_last[1]));
        for (; from + m - 1 + 16 <= n; from += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + from + m - 1));
            const __m128i firsts = _mm_or_si128(_mm_cmpeq_epi8(a, first0), _mm_cmpeq_epi8(a, first1));
            const __m128i lasts = _mm_or_si128(_mm_cmpeq_epi8(b, last0), _mm_cmpeq_epi8(b, last1));
            for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(firsts, lasts))); mask; mask &= mask - 1) {
                const qsizetype pos = from + __builtin_ctz(mask);
                qsizetype i = 1;
                while (i + 1 < m && fold[t[pos + i]] == needle[i])
                    ++i;
                if (i + 1 >= m)
                    return pos;
            }
        }
    }
#endif
    const unsigned char last = needle[m - 1];
    for (qsizetype pos = from; pos <= n - m;) {
        const unsigned char c = fold[t[pos + m - 1]];
        if (c == last) {
            qsizetype i = 0;
            while (i + 1 < m && fold[t[pos + i]] == needle[i])
                ++i;
            if (i + 1 >= m)
                return pos;
        }
        pos += m_skip[c];
    }
    return -1;
}

bool ByteFinder::matches(QByteArrayView text) const
{
    return !isEmpty() && text.size() == size() && indexIn(text) == 0;
}

FoundText findWrapping(QByteArrayView text, const ByteFinder &finder, qsizetype from)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    if (const qsizetype at = finder.indexIn(text, from); at >= 0)
        return {at, false};
    // From the start, up to the matches that begin before `from`.
    const qsizetype upTo = std::min(text.size(), from + finder.size() - 1);
    if (const qsizetype at = finder.indexIn(text.first(upTo)); at >= 0)
        return {at, true};
    return {};
}

ReplacedText replaceAll(QByteArrayView text, const ByteFinder &finder, QByteArrayView replacement,
                        const std::atomic<bool> *cancel, std::atomic<qint64> *done)
{
    // Looked at about every megabyte: often enough for "Отмена" to answer at
    // once, rare enough to cost nothing.
    constexpr qsizetype Slice = 1 << 20;
    ReplacedText result;
    if (finder.isEmpty())
        return result;
    QByteArray &out = result.text;
    out.reserve(text.size() + (replacement.size() > finder.size() ? text.size() / 8 : 0));
    qsizetype copied = 0;
    qsizetype nextLook = Slice;
    for (qsizetype at = finder.indexIn(text); at >= 0; at = finder.indexIn(text, at + finder.size())) {
        out.append(text.sliced(copied, at - copied));
        out.append(replacement);
        copied = at + finder.size();
        ++result.count;
        if (copied >= nextLook) {
            nextLook = copied + Slice;
            if (done)
                done->store(copied, std::memory_order_relaxed);
            if (cancel && cancel->load(std::memory_order_relaxed))
                return {QByteArray(), 0, true};
        }
    }
    out.append(text.sliced(copied));
    if (done)
        done->store(text.size(), std::memory_order_relaxed);
    if (result.count == 0)
        out.clear();
    return result;
}

qsizetype lineBreaks(QByteArrayView text)
{
    return breaksBetween(bytesOf(text), 0, text.size());
}

LinePosition linePositionOf(QByteArrayView text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const unsigned char *p = bytesOf(text);
    qsizetype start = offset;
    while (start > 0 && p[start - 1] != '\n' && p[start - 1] != '\r')
        --start;
    return {breaksBetween(p, 0, offset), offset - start};
}

qsizetype lineStart(QByteArrayView text, qsizetype line)
{
    if (line <= 0)
        return line == 0 ? 0 : -1;
    const unsigned char *p = bytesOf(text);
    const qsizetype n = text.size();
    // Whole stretches are counted quickly; the one that holds the line's start
    // is walked byte by byte.
    constexpr qsizetype Stretch = 4096;
    qsizetype at = 0;
    qsizetype seen = 0;
    while (at + Stretch < n) {
        const qsizetype more = breaksBetween(p, at, at + Stretch);
        if (seen + more >= line)
            break;
        seen += more;
        at += Stretch;
    }
    bool afterCr = at > 0 && p[at - 1] == '\r';
    for (; at < n; ++at) {
        const unsigned char c = p[at];
        const bool breaks = c == '\r' || (c == '\n' && !afterCr);
        afterCr = c == '\r';
        if (!breaks)
            continue;
        // A CR's line ends after its LF, when one follows.
        const qsizetype end = c == '\r' && at + 1 < n && p[at + 1] == '\n' ? at + 2 : at + 1;
        if (++seen == line)
            return end;
    }
    return -1;
}

} // namespace kv
