#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A fixed byte string to look for in many haystacks, as the usage worker's prefilter does for
// every log line. It compares two of the needle's bytes at 16 positions at once and checks the
// whole needle only where both match; the two bytes are the ones least common in log text, so
// that such candidates are rare.
class Needle final {
public:
    explicit Needle(QByteArrayView text);

    bool foundIn(QByteArrayView haystack) const;

private:
    QByteArray m_text;
    qsizetype m_first = 0; // the two positions compared first, m_first < m_second
    qsizetype m_second = 0;
};
