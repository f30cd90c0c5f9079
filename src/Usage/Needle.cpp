#include "Usage/Needle.h"

#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace {

// How common a byte is in JSON log text: the place in this list from the end, 0 for a byte that
// isn't listed (digits, capitals, rare letters and punctuation).
int commonness(char c)
{
    static constexpr std::string_view common = "zjqx_kvbpygfwmcu,:lhdrsniotae \"";
    const size_t at = common.find(c);
    return at == std::string_view::npos ? 0 : int(at) + 1;
}

#ifdef __SSE2__
// Where the processor has AVX2, rounds of 32 starts: the prefilter reads every byte of every
// log line, so its speed is a large share of a first read's. Returns where the 16-byte rounds
// take over, or -1 when the needle was found.
__attribute__((target("avx2"))) qsizetype wideRounds(const char* data, qsizetype lastStart, const char* needle,
                                                     qsizetype size, qsizetype firstAt, qsizetype secondAt)
{
    const __m256i first = _mm256_set1_epi8(needle[firstAt]);
    const __m256i second = _mm256_set1_epi8(needle[secondAt]);
    qsizetype at = 0;
    // The last byte loaded is at+31+secondAt, inside.
    for (; at + 31 <= lastStart; at += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + firstAt));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + secondAt));
        unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second))));
        while (mask) {
            if (std::memcmp(data + at + __builtin_ctz(mask), needle, size_t(size)) == 0)
                return -1;
            mask &= mask - 1;
        }
    }
    return at;
}

// Read during static initialisation, which may come before the compiler's own CPU probe has run.
const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

} // namespace

Needle::Needle(QByteArrayView text)
    : m_text(text.toByteArray())
{
    if (m_text.size() < 2)
        return;
    // The rarest byte, then the rarest at another position.
    qsizetype rarest = 0;
    for (qsizetype i = 1; i < m_text.size(); ++i)
        if (commonness(m_text[i]) < commonness(m_text[rarest]))
            rarest = i;
    qsizetype next = rarest == 0 ? 1 : 0;
    for (qsizetype i = 0; i < m_text.size(); ++i)
        if (i != rarest && commonness(m_text[i]) < commonness(m_text[next]))
            next = i;
    m_first = qMin(rarest, next);
    m_second = qMax(rarest, next);
}

bool Needle::foundIn(QByteArrayView haystack) const
{
    const qsizetype size = m_text.size();
    if (haystack.size() < size || size == 0)
        return size == 0;
    const char* data = haystack.data();
    const char* needle = m_text.constData();
    const qsizetype lastStart = haystack.size() - size;
    qsizetype at = 0;
#ifdef __SSE2__
    if (size >= 2 && hasAvx2) {
        at = wideRounds(data, lastStart, needle, size, m_first, m_second);
        if (at < 0)
            return true;
    }
    if (size >= 2) {
        const __m128i first = _mm_set1_epi8(needle[m_first]);
        const __m128i second = _mm_set1_epi8(needle[m_second]);
        // Each round tries the 16 starts at..at+15; the last byte loaded is at+15+m_second, inside.
        for (; at + 15 <= lastStart; at += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + m_first));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + m_second));
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
            while (mask) {
                if (std::memcmp(data + at + __builtin_ctz(mask), needle, size_t(size)) == 0)
                    return true;
                mask &= mask - 1;
            }
        }
    }
#endif
    for (; at <= lastStart; ++at)
        if (data[at + m_first] == needle[m_first] && std::memcmp(data + at, needle, size_t(size)) == 0)
            return true;
    return false;
}
