// Throughput of the bridge's result encoding beside what the platform offers
// for the same work, on 10 MB: Base64 beside memcpy and QByteArray::toBase64,
// GBK to UTF-8 to Base64 beside one iconv call and toBase64. Each is timed on
// fresh buffers (new memory, whose first touch costs a page fault a page, as
// a program pays it for each result) and on reused ones, in interleaved
// rounds; prints medians with min-max and ends with ratio lines.

#include "bridge/encodings.h"
#include "bridge/result_encoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iconv.h>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// Rounds per measure; with 9 timings the median is the fifth.
constexpr int kRounds = 9;
// 10485760 bytes, one more than a multiple of 3, so its Base64 ends with two padding characters.
constexpr std::size_t kSize = 10 << 20;

// A labelled piece of work and its timings in ms, one per round, which Run fills.
struct Measure
{
    Measure(const char* label, std::function<void()> work) : label(label), work(std::move(work)) {}

    const char* label;
    std::function<void()> work;
    std::vector<double> ms;
};

// Sorts a copy. values must not be empty; for an even count the upper of the two middle values is
// taken.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seeded with 42, so every run times the same bytes. size must be a multiple of 4, as kSize is, or
// the tail stays zero.
std::string RandomBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / sizeof(quint32));
    return bytes;
}

// GBK text like the marketplace's pages: Chinese with ASCII between.
std::string GbkText(std::size_t size)
{
    const std::string utf8Line = "<tr><td>第00000000行</td><td class=\"t\">淘宝订单数据：宝贝名称、价格￥128.00、交易成功。</td></tr>\r";
    // Converted to GBK once, into a buffer of the UTF-8 line's size whose unused tail is cut off
    // after the call.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string line(utf8Line.size(), '\0');
    char* in = const_cast<char*>(utf8Line.data());
    char* out = line.data();
    std::size_t inLeft = utf8Line.size(), outLeft = line.size();
    iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    line.resize(line.size() - outLeft);
    std::string text;
    text.reserve(size + line.size());
    // Repeats the line until size is reached, so the text can end up to one line longer; the
    // reserve above covers that.
    while (text.size() < size)
        text += line;
    return text;
}

// Converts all of gbk into out and returns the bytes written. Callers give twice gbk's size, more
// than GBK text needs as UTF-8.
std::size_t IconvInto(const std::string& gbk, char* out, std::size_t room)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    char* in = const_cast<char*>(gbk.data());
    char* outPtr = out;
    std::size_t inLeft = gbk.size(), outLeft = room;
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    return room - outLeft;
}

// Runs the measures in turn, round after round.
void Run(const char* title, std::vector<Measure>& measures)
{
    // Rounds are interleaved, each measure once per round, so a slow spell of the machine falls on
    // all of them rather than on one.
    for (int round = 0; round < kRounds; ++round) {
        for (Measure& m : measures) {
            QElapsedTimer timer;
            timer.start();
            m.work();
            m.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("%s\n", title);
    for (const Measure& m : measures) {
        // Prints the median with the lowest and highest of the kRounds timings.
        std::printf("  %-48s %8.2f ms (min %.2f, max %.2f)\n", m.label, Median(m.ms),
                    *std::min_element(m.ms.begin(), m.ms.end()), *std::max_element(m.ms.begin(), m.ms.end()));
    }
}

void Ratio(const char* name, const Measure& ours, const Measure& theirs)
{
    // A value below 1 means the first measure's median is the faster.
    std::printf("ratio %s %.3f\n", name, Median(ours.ms) / Median(theirs.ms));
}

}  // namespace

int main()
{
    // Every large buffer is new memory from the system, as a long-running
    // program's results mostly are.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    const std::string bytes = RandomBytes(kSize);
    const QByteArray qbytes(bytes.data(), qsizetype(bytes.size()));
    // Base64 size: (10485760 + 2) / 3 * 4 = 3495254 * 4 = 13981016 bytes.
    const std::size_t encodedSize = (kSize + 2) / 3 * 4;
    std::vector<char> reused(encodedSize + 16);
    // Made once outside the timings. It is the reference for the equality check and the source of
    // the memcpy baselines.
    const QByteArray expected = qbytes.toBase64();
    // Each fresh measure assigns here, so its result stays alive and the previous one is released
    // inside the timed work.
    QByteArray sink;

    std::vector<Measure> base64 = {
        {"ResultEncoder, fresh buffer", [&] {
             quillon::ResultEncoder encoder(quillon::ResultEncoder::Text::AsIs, bytes.size());
             encoder.Append(bytes.data(), bytes.size());
             sink = encoder.Finish();
         }},
        {"QByteArray::toBase64, fresh buffer", [&] { sink = qbytes.toBase64(); }},
        {"memcpy of as many bytes, fresh buffer", [&] {
             // The baseline for fresh output: allocating as many bytes as the encoding produces
             // and touching each page once by copying.
             sink = QByteArray(qsizetype(encodedSize), Qt::Uninitialized);
             std::memcpy(sink.data(), expected.constData(), encodedSize);
         }},
        {"Base64EncodeTo, reused buffer", [&] {
             // Writes into the same buffer every round, so after the first round no page faults
             // are paid.
             quillon::Base64EncodeTo(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), reused.data());
         }},
        {"memcpy of as many bytes, reused buffer",
         [&] { std::memcpy(reused.data(), expected.constData(), encodedSize); }},
    };
    Run("Base64 of 10 MB of random bytes", base64);
    {
        // Checked once outside the timings, so a mismatch is reported without touching them.
        quillon::ResultEncoder encoder(quillon::ResultEncoder::Text::AsIs, bytes.size());
        encoder.Append(bytes.data(), bytes.size());
        if (encoder.Finish() != expected)
            std::printf("  (the encodings differ)\n");
    }

    const std::string gbk = GbkText(kSize);
    // Twice the GBK size, the same room the fresh iconv measures allocate.
    std::vector<char> reusedUtf8(gbk.size() * 2);
    std::vector<Measure> gbkToBase64 = {
        {"ResultEncoder from GBK, fresh buffer", [&] {
             quillon::ResultEncoder encoder(quillon::ResultEncoder::Text::FromGbk, gbk.size());
             encoder.Append(gbk.data(), gbk.size());
             sink = encoder.Finish();
         }},
        {"iconv + QByteArray::toBase64, fresh buffers", [&] {
             QByteArray utf8(qsizetype(gbk.size() * 2), Qt::Uninitialized);
             // The buffer is cut to the bytes iconv wrote before it is encoded.
             utf8.resize(qsizetype(IconvInto(gbk, utf8.data(), std::size_t(utf8.size()))));
             sink = utf8.toBase64();
         }},
        {"iconv alone, fresh buffer", [&] {
             // Times the conversion alone, so the share of toBase64 in the measure above can be
             // told apart.
             QByteArray utf8(qsizetype(gbk.size() * 2), Qt::Uninitialized);
             IconvInto(gbk, utf8.data(), std::size_t(utf8.size()));
         }},
        {"iconv alone, reused buffer", [&] { IconvInto(gbk, reusedUtf8.data(), reusedUtf8.size()); }},
    };
    Run("GBK to UTF-8 to Base64 of 10 MB of Chinese text and markup", gbkToBase64);
    {
        QByteArray utf8(qsizetype(gbk.size() * 2), Qt::Uninitialized);
        utf8.resize(qsizetype(IconvInto(gbk, utf8.data(), std::size_t(utf8.size()))));
        quillon::ResultEncoder encoder(quillon::ResultEncoder::Text::FromGbk, gbk.size());
        encoder.Append(gbk.data(), gbk.size());
        if (encoder.Finish() != utf8.toBase64())
            std::printf("  (the conversions differ)\n");
    }

    // Indices follow the lists' order. The pairs are ResultEncoder against toBase64 on fresh
    // buffers, Base64EncodeTo against memcpy on the reused one, and GBK through ResultEncoder
    // against iconv plus toBase64.
    Ratio("base64Fresh", base64[0], base64[1]);
    Ratio("base64Reused", base64[3], base64[4]);
    Ratio("gbkBase64Fresh", gbkToBase64[0], gbkToBase64[1]);
    return 0;
}
