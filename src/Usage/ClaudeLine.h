#pragma once

#include <QByteArrayView>

#include <memory>
#include <optional>

// Reads the one usage record of a Claude Code transcript line, if it has one: an "assistant"
// line whose message carries a "usage" object, a readable "timestamp" and more than 0 tokens.
// Lines that can't carry usage are turned away by a byte search before any parsing; the rest
// are read with simdjson's On-Demand parser, which takes only the fields the record needs and
// steps over the rest (the message's content above all). A line is still checked as a whole for
// its strings, its UTF-8, its nesting and anything after its end, so a line cut short by a
// crashed writer, alone or run into the next one, is skipped. Keys are compared as written
// (a key spelled with escapes is another key); of a repeated key the first counts.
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
