// Throughput of the bridge's encodings beside what the platform offers for the
// same work: Base64Encode beside QByteArray::toBase64, AnsiToUtf8 beside one
// iconv call, on 10 MB of data. Prints MB/s (best of several runs); asserts
// nothing.

#include "bridge/encodings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iconv.h>
#include <string>

namespace {

constexpr int kRuns = 7;
constexpr std::size_t kSize = 10 << 20;

// Best time of kRuns, in seconds.
double Best(const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

void Report(const char* label, std::size_t bytes, double seconds)
{
    std::printf("  %-36s %9.0f MB/s %9.2f ms\n", label, double(bytes) / (1 << 20) / seconds, seconds * 1000);
}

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
    const std::string utf8Line = "第00000000行，淘宝订单数据：宝贝名称、价格￥128.00、交易成功。\r\n";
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
    while (text.size() < size)
        text += line;
    return text;
}

std::string IconvToUtf8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    std::string out(gbk.size() * 3 / 2 + 16, '\0');
    char* in = const_cast<char*>(gbk.data());
    char* outPtr = out.data();
    std::size_t inLeft = gbk.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

int main()
{
    const std::string bytes = RandomBytes(kSize);
    const QByteArray qbytes(bytes.data(), qsizetype(bytes.size()));
    std::string sink;
    std::printf("Base64 of 10 MB of random bytes\n");
    Report("Base64Encode", bytes.size(), Best([&] {
        sink = quillon::Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }));
    const std::string ours = sink;
    QByteArray qsink;
    Report("QByteArray::toBase64", bytes.size(), Best([&] { qsink = qbytes.toBase64(); }));
    if (ours != qsink.toStdString())
        std::printf("  (the two encodings differ)\n");

    const std::string gbk = GbkText(kSize);
    std::printf("GBK to UTF-8 of 10 MB of Chinese text\n");
    Report("AnsiToUtf8", gbk.size(), Best([&] {
        sink = gbk;
        quillon::AnsiToUtf8(sink);
    }));
    const std::string converted = sink;
    Report("iconv, one call", gbk.size(), Best([&] { sink = IconvToUtf8(gbk); }));
    if (converted != sink)
        std::printf("  (the two conversions differ)\n");
    return 0;
}
