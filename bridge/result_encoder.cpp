/*
 * Builds a Base64 payload from body bytes as they arrive, converting GBK to UTF-8 with iconv first
 * when asked. In the GBK case, Append gathers the converted bytes in m_converted, and ConvertedOut
 * passes them to Encode piece by piece. Encode keeps up to two bytes between calls, so that a
 * group of three split across pieces is encoded as one. Finish writes out what is left and hands
 * over the payload, leaving the encoder's payload empty.
 */
#include "bridge/result_encoder.h"

#include "bridge/encodings.h"
#include "platform/spare_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace quillon {

namespace {

// Converted a cache-sized piece at a time.
constexpr std::size_t kConvertedPiece = 64 * 1024;
const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace

ResultEncoder::ResultEncoder(Text text, std::size_t expectedLength) : m_text(text)
{
    // GBK as UTF-8 is at most half as long again.
    const std::size_t textLength = text == Text::FromGbk ? expectedLength + expectedLength / 2 : expectedLength;
    // Base64 needs four characters for each started group of three, plus slack. A GBK length of
    // 1000 estimates 1500 bytes of text and 2004 bytes of payload.
    const qsizetype payloadLength = qsizetype((textLength + 2) / 3 * 4 + 4);
    // Only a payload at least SpareBuffer::kSmallest long starts from a buffer taken from
    // SpareBuffer.
    if (payloadLength >= SpareBuffer::kSmallest)
        m_payload = SpareBuffer::Take();
    m_payload.resize(payloadLength);
    if (text == Text::FromGbk) {
        m_gbk = iconv_open("UTF-8", "GBK");
        m_converted.resize(kConvertedPiece);
    }
}

ResultEncoder::~ResultEncoder()
{
    // (iconv_t)-1 is iconv_open's failure value; any other descriptor is closed.
    if (m_gbk != reinterpret_cast<iconv_t>(-1))
        iconv_close(m_gbk);
}

void ResultEncoder::Append(const char* data, std::size_t length)
{
    if (m_text == Text::AsIs) {
        Encode(reinterpret_cast<const unsigned char*>(data), length);
        return;
    }
    // After a zero byte, or when no converter was opened, further GBK input is dropped.
    if (m_stopped || m_gbk == reinterpret_cast<iconv_t>(-1))
        return;
    // The text ends at its first zero byte: for "ab\0cd" only "ab" is converted.
    if (const void* zero = std::memchr(data, 0, length)) {
        length = std::size_t(static_cast<const char*>(zero) - data);
        m_stopped = true;
    }
    if (!m_cut.empty() && length > 0) {
        // A GBK character is at most two bytes: the cut one ends with this byte,
        // or is not GBK.
        const char pair[2] = {m_cut[0], data[0]};
        m_cut.clear();
        char* in = const_cast<char*>(pair);
        std::size_t inLeft = 2;
        char* out = m_converted.data() + m_convertedLength;
        std::size_t outLeft = m_converted.size() - m_convertedLength;
        // Eight bytes are enough for one converted character or for the three-byte replacement.
        if (outLeft < 8) {
            ConvertedOut();
            out = m_converted.data();
            outLeft = m_converted.size();
        }
        const std::size_t before = outLeft;
        if (iconv(m_gbk, &in, &inLeft, &out, &outLeft) != std::size_t(-1)) {
            ++data;
            --length;
        } else {
            std::memcpy(out, kReplacement, 3);
            outLeft -= 3;
        }
        m_convertedLength += before - outLeft;
    }
    Convert(data, length);
}

void ResultEncoder::Convert(const char* data, std::size_t length)
{
    char* in = const_cast<char*>(data);
    std::size_t inLeft = length;
    while (inLeft > 0) {
        char* out = m_converted.data() + m_convertedLength;
        std::size_t outLeft = m_converted.size() - m_convertedLength;
        const std::size_t rc = iconv(m_gbk, &in, &inLeft, &out, &outLeft);
        // The length is recomputed from outLeft, so it counts what iconv wrote even when it stops
        // with an error.
        m_convertedLength = m_converted.size() - outLeft;
        if (rc != std::size_t(-1))
            break;
        if (errno == EINVAL) {
            // Cut by the end of this piece: finished by the next.
            m_cut.assign(in, inLeft);
            break;
        }
        // The replacement needs three bytes, so a nearly full buffer is written out first, and the
        // same input is then tried again.
        if (errno == E2BIG || outLeft < 3) {
            ConvertedOut();
            continue;
        }
        // Not GBK: one byte is replaced and the rest goes on.
        std::memcpy(out, kReplacement, 3);
        m_convertedLength += 3;
        ++in;
        --inLeft;
    }
}

void ResultEncoder::ConvertedOut()
{
    Encode(reinterpret_cast<const unsigned char*>(m_converted.data()), m_convertedLength);
    m_convertedLength = 0;
}

void ResultEncoder::Encode(const unsigned char* bytes, std::size_t length)
{
    if (m_shortLength > 0) {
        while (m_shortLength < 2 && length > 0) {
            m_short[m_shortLength++] = *bytes++;
            --length;
        }
        if (length == 0)
            return;
        // The two held bytes and the first new byte make one group of three, written as four
        // characters.
        const unsigned char group[3] = {m_short[0], m_short[1], *bytes++};
        --length;
        m_used += qsizetype(Base64EncodeTo(group, 3, Room(4)));
        m_shortLength = 0;
    }
    // With a length of 8, six bytes become eight characters now, and the last two bytes wait in
    // m_short.
    const std::size_t whole = length / 3 * 3;
    m_used += qsizetype(Base64EncodeTo(bytes, whole, Room(whole / 3 * 4)));
    for (std::size_t i = whole; i < length; ++i)
        m_short[m_shortLength++] = bytes[i];
}

char* ResultEncoder::Room(std::size_t length)
{
    // The buffer grows to double its size or to what is needed, whichever is larger, so repeated
    // appends cost amortized linear time.
    if (m_used + qsizetype(length) > m_payload.size())
        m_payload.resize(std::max(m_payload.size() * 2, m_used + qsizetype(length)));
    return m_payload.data() + m_used;
}

QByteArray ResultEncoder::Finish()
{
    if (m_text == Text::FromGbk) {
        if (!m_cut.empty()) {
            // A character cut by the end of the text is not GBK.
            m_cut.clear();
            // This makes room for the three-byte replacement.
            if (m_converted.size() - m_convertedLength < 3)
                ConvertedOut();
            std::memcpy(m_converted.data() + m_convertedLength, kReplacement, 3);
            m_convertedLength += 3;
        }
        ConvertedOut();
    }
    if (m_shortLength > 0)
        m_used += qsizetype(Base64EncodeTo(m_short, m_shortLength, Room(4)));
    m_shortLength = 0;
    // Trimming to m_used drops the unused part of the size estimate.
    m_payload.resize(m_used);
    return std::exchange(m_payload, {});
}

}  // namespace quillon
