#pragma once

#include <QByteArrayView>

#include <memory>
#include <optional>

// Reads the one usage record of a Claude Code transcript line, if it has one: an "assistant"
// line whose message carries a "usage" object, a readable "timestamp" and more than 0 tokens.
// Lines that can't carry usage are turned away by a byte search before any parsing; the rest
// go through a validating SIMD JSON parser, which reads a week of transcripts in a second.
// One reader per thread: it reuses its buffers from line to line.
class ClaudeLine final {
public:
    struct Record {
        qint64 ms = 0; // the timestamp, milliseconds since 1970
        qint64 tokens = 0; // input, output, cache creation and cache read tokens
        std::optional<QByteArrayView> id; // the message's id; views valid until the next read
        std::optional<QByteArrayView> requestId;
        std::optional<QByteArrayView> model;
    };

    ClaudeLine();
    ~ClaudeLine();

    std::optional<Record> read(QByteArrayView line);

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
};
