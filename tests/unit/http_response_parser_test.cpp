/*
 * Checks how HttpResponseParser frames responses by feeding it raw bytes from a table of cases.
 * Parse splits the bytes into pieces, samples Reusable before it signals the connection's end, and
 * collects the body through the parser's body callback. The table test runs each case whole, byte
 * by byte and in seven-byte pieces, and expects the same outcome every time, so framing that
 * depends on where reads split shows up as a failure. A second test checks that header lookup
 * matches names in any letter case, keeps arrival order and trims surrounding blanks.
 */
#include "bridge/http_response_parser.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Everything Parse saw of one response; body holds whatever the callback received, in order, even
// for a response that later fails.
struct Outcome
{
    bool done = false;
    bool failed = false;
    int status = 0;
    std::string body;
    // Sampled before FeedEnd, so it tells whether the connection could carry another response once
    // the bytes alone were read.
    bool reusable = false;
};

// Reads `raw` in pieces of `piece` bytes (0: all at once), then the
// connection's end when `closed`.
Outcome Parse(const std::string& raw, std::size_t piece, bool closed)
{
    Outcome outcome;
    // The callback appends, so a body split across many Feed calls ends up as one string.
    HttpResponseParser parser([&outcome](const char* data, std::size_t size) { outcome.body.append(data, size); });
    // A piece of 0 becomes the whole input in one step, and the max with 1 keeps the step above
    // zero for empty input, where the loop then never runs. For example, 12 bytes in pieces of 7
    // are fed as bytes 0-6 and then 7-11, with the min clipping the last piece to 5.
    const std::size_t step = piece ? piece : std::max<std::size_t>(raw.size(), 1);
    for (std::size_t at = 0; at < raw.size(); at += step)
        parser.Feed(raw.data() + at, std::min(step, raw.size() - at));
    outcome.reusable = parser.Reusable();
    // Only rows whose body runs to the connection's end, or is cut short, send the end, so the
    // outcome shows whether the end completes the response or breaks it.
    if (closed)
        parser.FeedEnd();
    outcome.done = parser.Done();
    outcome.failed = parser.Failed();
    outcome.status = parser.Status();
    return outcome;
}

// One row of the table; status is expected even on failing rows, because the status line may have
// parsed before the failure.
struct Case
{
    const char* name;
    std::string raw;
    bool closed;
    // An empty body with `failed` set means the response fails.
    bool failed;
    int status;
    std::string body;
    bool reusable;
};

// Rows cover length framing with its HTTP/1.0 and Connection variants, repeated or bad lengths,
// bodies read to the end, bare line feeds and folded lines, interim 1xx heads skipped before the
// final one, chunked bodies with extensions, trailers and bad sizes, and non-HTTP or oversized
// heads. The oversized row puts kMaxHeadBytes letters in a single value, so the head as a whole is
// past the limit. The last row expects a done response that is not reusable when more bytes follow
// its body.
const Case kCases[] = {
    {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, false, 200, "hello", true},
    {"length, HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi", false, false, 200, "hi", false},
    {"length, HTTP/1.0 keep-alive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 2\r\n\r\nhi",
     false, false, 200, "hi", true},
    {"length, close", "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 3\r\n\r\nno!", false, false,
     404, "no!", false},
    {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, true, 200, "", false},
    {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", false, false,
     200, "ok", true},
    {"conflicting lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", false, true, 200,
     "", false},
    {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -2\r\n\r\nok", false, true, 200, "", false},
    {"to the end", "HTTP/1.1 200 OK\r\n\r\nall of it", true, false, 200, "all of it", false},
    {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, false, 200, "ok", true},
    {"folded header line", "HTTP/1.1 200 OK\r\nX-A: 1\r\n 2\r\nContent-Length: 1\r\n\r\nz", false, false, 200, "z",
     true},
    {"interim responses first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\n"
                                "HTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nc",
     false, false, 201, "c", true},
    {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, false, 204, "", true},
    {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nA;name=v\r\n, world!!!\r\n"
               "0\r\nX-Trailer: 1\r\n\r\n",
     false, false, 200, "hello, world!!!", true},
    {"chunk size in capitals with blanks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n00B \t\r\n"
                                           "hello world\r\n0\r\n\r\n",
     false, false, 200, "hello world", true},
    {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n"
                                   "2\r\nok\r\n0\r\n\r\n",
     false, false, 200, "ok", true},
    {"chunk size zz", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\nzz\r\nmore\r\n0\r\n\r\n",
     false, true, 200, "", false},
    {"chunk size -5", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n0\r\n\r\n", false, true,
     200, "", false},
    {"empty chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nok\r\n0\r\n\r\n", false, true, 200,
     "", false},
    {"chunk size too long", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\nx", false, true,
     200, "", false},
    {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokay\r\n0\r\n\r\n",
     false, true, 200, "", false},
    {"no last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n", true, true, 200, "", false},
    {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", true, true, 0, "", false},
    {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", false, true, 101, "", false},
    {"nothing at all", "", true, true, 0, "", false},
    {"head cut short", "HTTP/1.1 200 OK\r\nContent-Le", true, true, 200, "", false},
    {"head too long", "HTTP/1.1 200 OK\r\nX: " + std::string(HttpResponseParser::kMaxHeadBytes, 'a') + "\r\n\r\n",
     false, true, 200, "", false},
    {"bytes after the response", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1HTTP/1.1 200 OK\r\n", false, false, 200,
     "1", false},
};

TEST(HttpResponseParserTest, FramesEveryResponseAlikeInOnePieceOrByteByByte)
{
    for (const Case& c : kCases) {
        // Whole, one byte at a time, and 7 bytes, a size that lands splits inside lines and CRLF
        // pairs.
        for (const std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(7)}) {
            // Rows above 10000 bytes, such as the long head, skip only the one-byte pass, which
            // would need a Feed call per byte.
            if (piece == 1 && c.raw.size() > 10000)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome outcome = Parse(c.raw, piece, c.closed);
            EXPECT_EQ(outcome.failed, c.failed);
            // Done and Failed must be exact opposites on every row, so no row may end with the
            // parser still waiting.
            EXPECT_EQ(outcome.done, !c.failed);
            EXPECT_EQ(outcome.status, c.status);
            // A failing row's body is not compared, since part of it may already have reached the
            // callback.
            if (!c.failed) {
                EXPECT_EQ(outcome.body, c.body);
            }
            EXPECT_EQ(outcome.reusable, c.reusable);
        }
    }
}

TEST(HttpResponseParserTest, HeaderValuesAreFoundInAnyCaseAndKeptInOrder)
{
    HttpResponseParser parser([](const char*, std::size_t) {});
    // Two cookie lines in different letter cases, a value padded with blanks, and a line with no
    // colon that must not stop the head from parsing.
    const std::string raw = "HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nlocation:  /next \r\nSET-COOKIE: b=2\r\n"
                            "not a header line\r\nContent-Length: 0\r\n\r\n";
    parser.Feed(raw.data(), raw.size());
    ASSERT_TRUE(parser.Done());
    EXPECT_EQ(parser.Values("set-cookie"), (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(parser.Values("Location"), (std::vector<std::string>{"/next"}));
    // A name that never appeared gives an empty list, not an error.
    EXPECT_TRUE(parser.Values("Refresh").empty());
}

}  // namespace
}  // namespace quillon
