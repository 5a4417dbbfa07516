/*
 * Tests the result encoding helpers. Base64Encode is checked against known vectors and Qt's codec;
 * AnsiToUtf8 converts GBK to UTF-8 in place up to the first zero byte; and ResultEncoder takes
 * text in pieces, optionally converting it from GBK, with Finish giving what encoding the whole
 * text at once would give.
 */
#include "bridge/encodings.h"
#include "bridge/result_encoder.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <set>

namespace quillon {
namespace {

// Adapts a byte string to the unsigned-byte interface.
std::string Encode(const std::string& bytes)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(Base64EncodeTest, KnownInputs)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    // Padding follows the length mod 3: one byte gives two symbols plus "==", two give three plus
    // "=", so "f" becomes "Zg==".
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFF\xFF", "////"},
        {std::string(3, '\0'), "AAAA"},
        {std::string("a\0b", 3), "YQBi"},
        {std::string("\0", 1), "AA=="},
        {"\xFB\xFF", "+/8="},
        {"\xE7\x99\xBB\xE5\xBD\x95", "55m75b2V"},  // "登录" in UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.input), c.expected) << "input of " << c.input.size() << " bytes";
}

TEST(Base64EncodeTest, AlphabetIsTheStandardOneInOrder)
{
    ASSERT_EQ(g_base64Chars.size(), 64u);
    EXPECT_EQ(std::set<char>(g_base64Chars.begin(), g_base64Chars.end()).size(), 64u);
    // A byte whose top six bits are i is encoded starting with symbol i.
    for (int i = 0; i < 64; ++i) {
        // Shifting left by two puts i in the top six bits; for example, i = 63 gives 0xFC, whose
        // first symbol is index 63.
        const std::string byte(1, char(i << 2));
        EXPECT_EQ(Encode(byte).front(), g_base64Chars[i]);
        EXPECT_EQ(Encode(byte), QByteArray(byte.data(), 1).toBase64().toStdString()) << "symbol " << i;
    }
}

TEST(Base64EncodeTest, AgreesWithAnIndependentCodec)
{
    // A fixed seed gives the same random inputs on every run.
    QRandomGenerator random(20240611);
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += char(b);
    // Every byte value at three offsets, so each value falls at every position of a three-byte
    // group.
    std::vector<std::string> inputs = {every, every.substr(1), every.substr(2)};
    for (std::size_t length = 0; length < 200; ++length) {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = char(random.bounded(256));
        inputs.push_back(bytes);
    }
    for (const std::string& input : inputs) {
        const std::string encoded = Encode(input);
        // Output length is four per started group of three; for example, four bytes give 8.
        EXPECT_EQ(encoded.size(), 4 * ((input.size() + 2) / 3));
        EXPECT_EQ(encoded.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
        EXPECT_EQ(encoded, QByteArray(input.data(), qsizetype(input.size())).toBase64().toStdString());
        // Strict decoding fails on any malformed symbol or padding, and the round trip must give
        // back the input.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded) << "length " << input.size();
        EXPECT_EQ(decoded.decoded.toStdString(), input);
    }
}

TEST(AnsiToUtf8Test, ConvertsGbkUpToTheFirstZeroByte)
{
    struct Case
    {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"plain ASCII text, <b>&</b> 123\r\n", "plain ASCII text, <b>&</b> 123\r\n"},
        {"\xB5\xC7\xC2\xBC", "\xE7\x99\xBB\xE5\xBD\x95"},                      // 登录
        {"\xB6\xA9\xB5\xA5 2024: \xA3\xA4" "128", "订单 2024: ￥128"},
        {std::string("ab\0\xB5\xC7", 5), "ab"},
        {std::string("\0abc", 4), ""},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                                     // not GBK: U+FFFD
    };
    for (const Case& c : cases) {
        std::string text = c.input;
        // AnsiToUtf8 rewrites its argument in place.
        AnsiToUtf8(text);
        EXPECT_EQ(text, c.expected) << "input of " << c.input.size() << " bytes";
    }
}

TEST(AnsiToUtf8Test, BodyWithAZeroByteIsEncodedWholeButConvertedOnlyToIt)
{
    const std::string body("head\0tail", 9);
    // Encode covers all nine bytes, while conversion keeps only the four before the zero.
    EXPECT_EQ(Encode(body), "aGVhZAB0YWls");
    std::string converted = body;
    AnsiToUtf8(converted);
    EXPECT_EQ(Encode(converted), "aGVhZA==");
}

// In whatever pieces the text comes, the encoder gives what converting and
// encoding it whole gives: characters cut between pieces, bytes that are not
// GBK, a zero byte, a piece longer than its working buffer.
TEST(ResultEncoderTest, PiecesGiveWhatTheWholeGives)
{
    QRandomGenerator random(7);
    const std::string chinese = "\xB6\xA9\xB5\xA5 <b>\xB5\xC7\xC2\xBC</b>\r";
    std::string large;
    // Grows past 300000 bytes with random byte pairs, leads 0x81 to 0xFE and trails 0x40 to 0xFE,
    // plus 0xFF, so pieces split multibyte sequences and invalid bytes.
    while (large.size() < 300000)
        large += chinese + char(0x81 + random.bounded(0x7E)) + char(0x40 + random.bounded(0xBF)) + "\xFF";
    // Bytes run from 1 to 255, so no zero appears except the one inserted when two copies are
    // joined.
    std::string noisy(200000, '\0');
    for (char& c : noisy)
        c = char(1 + random.bounded(255));
    const std::string inputs[] = {
        "", "a", "ab", "abc", chinese, chinese + "\xB5", "\xB5", "x\xFFy\x80z", std::string("ab\0\xB5\xC7", 5),
        std::string("\xB5\0\xC7", 3), large, noisy, noisy + std::string(1, '\0') + noisy,
    };
    for (const std::string& input : inputs) {
        std::string converted = input;
        AnsiToUtf8(converted);
        for (const auto text : {ResultEncoder::Text::AsIs, ResultEncoder::Text::FromGbk}) {
            // The expected result is the converted text encoded in FromGbk mode, and the raw input
            // in AsIs mode.
            const std::string& whole = text == ResultEncoder::Text::FromGbk ? converted : input;
            const QByteArray expected = QByteArray::fromStdString(Encode(whole));
            // Whole, byte by byte for short texts, and in random pieces.
            std::vector<std::vector<std::size_t>> cuttings = {{input.size()}};
            if (input.size() < 64)
                cuttings.push_back(std::vector<std::size_t>(input.size(), 1));
            std::vector<std::size_t> pieces;
            for (std::size_t left = input.size(); left > 0;) {
                // Random pieces of up to 70000 bytes that add up exactly to the input length.
                const std::size_t piece = std::min<std::size_t>(left, 1 + random.bounded(70000));
                pieces.push_back(piece);
                left -= piece;
            }
            cuttings.push_back(pieces);
            for (const auto& cutting : cuttings) {
                // The second argument is chosen at random, either the input size or zero, and both
                // choices must give the same output.
                ResultEncoder encoder(text, random.bounded(2) ? input.size() : 0);
                std::size_t at = 0;
                for (const std::size_t piece : cutting) {
                    encoder.Append(input.data() + at, piece);
                    at += piece;
                }
                EXPECT_EQ(encoder.Finish(), expected)
                    << "input of " << input.size() << " bytes in " << cutting.size() << " pieces, "
                    << (text == ResultEncoder::Text::FromGbk ? "GBK" : "as is");
            }
        }
    }
}

}  // namespace
}  // namespace quillon
