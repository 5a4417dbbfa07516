// The bare engine, for the benchmarks' baselines: a QWebEngineView on the
// address given, whose page answers every prompt at once, and a bare
// QNetworkAccessManager. Prints "loaded" once the page has loaded, then runs
// commands read one a line from standard input, answering each with one line:
//   get <count> <url>         <count> sequential GETs: the median in ms
//   curl <count> <url>        the same with a plain libcurl handle, on a kept connection
//   prompt <count> <batches>  prompts with a short answer, timed in the page in
//                             batches: the median per prompt in ms
//   big <count> <batches>     the same with a 1 MB argument and an empty answer
//   quit

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <curl/curl.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

class AnsweringPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString&, QString* result) override
    {
        *result = message == QLatin1String("big") ? QString() : QStringLiteral("1");
        return true;
    }
};

// Batches of `count` prompts timed in the page; the median per prompt.
QString PromptScript(bool big, int count, int batches)
{
    return QStringLiteral(R"((function () {
      var arg = %1, times = [];
      for (var b = 0; b < %3; ++b) {
        var start = performance.now();
        for (var i = 0; i < %2; ++i) prompt(%4, arg);
        times.push((performance.now() - start) / %2);
      }
      times.sort(function (x, y) { return x - y; });
      return times[times.length >> 1];
    })())")
        .arg(big ? QStringLiteral("'x'.repeat(1 << 20)") : QStringLiteral("''"))
        .arg(count)
        .arg(batches)
        .arg(big ? QStringLiteral("'big'") : QStringLiteral("'small'"));
}

// Takes a body and keeps nothing of it.
size_t Discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

// `count` sequential GETs of `url` on one libcurl handle (its connection kept):
// the median in ms.
double CurlGets(int count, const QByteArray& url)
{
    CURL* handle = curl_easy_init();
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        curl_easy_perform(handle);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    curl_easy_cleanup(handle);
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

void Answer(double value)
{
    std::printf("%.4f\n", value);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bare_engine <url>\n");
        return 2;
    }
    QWebEngineProfile profile;
    AnsweringPage page(&profile);
    QWebEngineView view;
    view.setPage(&page);
    view.resize(1024, 768);
    view.show();
    QNetworkAccessManager network;

    QObject::connect(&page, &QWebEnginePage::loadFinished, [](bool ok) {
        std::printf("loaded %d\n", ok ? 1 : 0);
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[4096];
        const ssize_t length = read(STDIN_FILENO, line, sizeof line - 1);
        if (length <= 0) {
            QApplication::quit();
            return;
        }
        line[length] = '\0';
        const QStringList words = QString::fromUtf8(line).trimmed().split(QLatin1Char(' '));
        const QString& command = words.value(0);
        if (command == QLatin1String("get")) {
            std::vector<double> times;
            for (int i = 0; i < words.value(1).toInt(); ++i) {
                QElapsedTimer timer;
                timer.start();
                QNetworkReply* reply = network.get(QNetworkRequest(QUrl(words.value(2))));
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
                reply->readAll();
                reply->deleteLater();
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            std::sort(times.begin(), times.end());
            Answer(times.empty() ? 0 : times[times.size() / 2]);
        } else if (command == QLatin1String("curl")) {
            Answer(CurlGets(words.value(1).toInt(), words.value(2).toUtf8()));
        } else if (command == QLatin1String("prompt") || command == QLatin1String("big")) {
            page.runJavaScript(PromptScript(command == QLatin1String("big"), words.value(1).toInt(),
                                            words.value(2).toInt()),
                               [](const QVariant& value) { Answer(value.toDouble()); });
        } else {
            QApplication::quit();
        }
    });
    view.load(QUrl(arguments[1]));
    return QApplication::exec();
}
