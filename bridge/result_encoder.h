#pragma once

#include <QByteArray>
#include <cstddef>
#include <iconv.h>
#include <string>
#include <vector>

namespace quillon {

// Builds a result's Base64 payload from its text in pieces, as it arrives,
// straight into the one buffer that is delivered: GBK text is converted to
// UTF-8 on the way a piece at a time, never as a whole copy. What comes out
// is what Base64Encode gives of the whole text, after AnsiToUtf8 for GBK.
class ResultEncoder
{
public:
    enum class Text { AsIs, FromGbk };

    // `expectedLength` sizes the buffer once (untouched room costs no memory).
    ResultEncoder(Text text, std::size_t expectedLength);
    ~ResultEncoder();
    ResultEncoder(const ResultEncoder&) = delete;
    ResultEncoder& operator=(const ResultEncoder&) = delete;

    void Append(const char* data, std::size_t length);
    // The payload; the encoder is spent.
    QByteArray Finish();

private:
    void Convert(const char* data, std::size_t length);
    void ConvertedOut();
    void Encode(const unsigned char* bytes, std::size_t length);
    char* Room(std::size_t length);

    Text m_text;
    iconv_t m_gbk = reinterpret_cast<iconv_t>(-1);
    // GBK after a zero byte takes no part.
    bool m_stopped = false;
    // A GBK character cut by the end of a piece.
    std::string m_cut;
    // UTF-8 converted, not yet encoded.
    std::vector<char> m_converted;
    std::size_t m_convertedLength = 0;
    // Bytes short of a three-byte group, waiting for the next.
    unsigned char m_short[2] = {};
    std::size_t m_shortLength = 0;
    QByteArray m_payload;
    qsizetype m_used = 0;
};

}  // namespace quillon
