/*
 * Exercises FetchCookieJar's limits. A site holds at most 180 cookies, counting hosts below the
 * public suffix together and each IP address apart. The whole store holds at most 3300, and the
 * least recently set cookie goes first. A cookie whose name and value together pass 4096 bytes is
 * refused. A store with a file writes only the bounded set, trims an oversized file when loading,
 * and replaces a link at its path instead of writing through it.
 */
#include "bridge/fetch_cookie_jar.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// `count` cookies named `prefix`0, `prefix`1, ..., as one response from `url`
// gives them; with a domain when `domain` is given, and a day to live when `persistent`.
struct Response
{
    const char* url;
    int count;
    const char* prefix;
    const char* domain = "";
    bool persistent = false;
};

void Receive(FetchCookieJar& jar, const Response& response)
{
    QList<QNetworkCookie> cookies;
    for (int i = 0; i < response.count; ++i) {
        // Names are the prefix plus an index, so a higher index means a cookie set later in the
        // same response.
        QNetworkCookie cookie(response.prefix + QByteArray::number(i), "v");
        // Without a domain, the cookie belongs to the response's host alone.
        if (*response.domain)
            cookie.setDomain(QString::fromLatin1(response.domain));
        // An expiry one day ahead makes the cookie persistent, the kind the file tests expect on
        // disk.
        if (response.persistent)
            cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        cookies.append(cookie);
    }
    // Every cookie arrives in one call, so the limits must also apply within a single response.
    jar.setCookiesFromUrl(cookies, QUrl(QString::fromLatin1(response.url)));
}

QByteArrayList NamesFor(const FetchCookieJar& jar, const char* url)
{
    QByteArrayList names;
    for (const QNetworkCookie& cookie : jar.cookiesForUrl(QUrl(QString::fromLatin1(url))))
        names.append(cookie.name());
    return names;
}

// The store with its whole content in view.
class OpenJar : public FetchCookieJar
{
public:
    OpenJar() : FetchCookieJar(QString(), nullptr) {}
    using FetchCookieJar::allCookies;
};

struct BoundCase
{
    const char* name;
    std::vector<Response> responses;
    // How many cookies a request to each address carries afterwards.
    std::vector<std::pair<const char*, int>> sent;
    int inAll;
};

TEST(FetchCookieJarTest, ThePerSiteAndOverallBoundsKeepTheLatestCookies)
{
    std::vector<Response> twentySites;
    // The address strings are static because each Response keeps only a pointer into them.
    static const std::vector<QByteArray> siteUrls = [] {
        std::vector<QByteArray> urls;
        for (int site = 0; site < 20; ++site)
            urls.push_back("http://site" + QByteArray::number(site) + ".example/");
        return urls;
    }();
    for (const QByteArray& url : siteUrls)
        twentySites.push_back({url.constData(), 180, "c"});

    // In the shared-site row, 300 cookies reach shop.example.com and the 120 oldest go: all 100
    // "a" cookies and 20 "b" cookies. That leaves the a host with the 100 "p" cookies and the b
    // host with 80 plus those 100. In the last row, 3600 cookies exceed 3300 by 300, which empties
    // site0 and leaves 60 in site1.
    const BoundCase cases[] = {
        {"one response of 6500 to one host", {{"http://shop.example.com/", 6500, "c"}},
         {{"http://shop.example.com/", 180}}, 180},
        {"hosts of one site share its bound",
         {{"http://a.shop.example.com/", 100, "a"},
          {"http://b.shop.example.com/", 100, "b"},
          {"http://a.shop.example.com/", 100, "p", ".shop.example.com"}},
         {{"http://a.shop.example.com/", 100}, {"http://b.shop.example.com/", 180}}, 180},
        {"sites under a public suffix are apart",
         {{"http://x.co.uk/", 200, "x"}, {"http://y.co.uk/", 200, "y"}},
         {{"http://x.co.uk/", 180}, {"http://y.co.uk/", 180}}, 360},
        {"each address is a site of its own",
         {{"http://127.0.0.1:81/", 200, "x"}, {"http://127.0.0.2/", 200, "y"}},
         {{"http://127.0.0.1/", 180}, {"http://127.0.0.2/", 180}}, 360},
        {"3300 in all, the oldest going first", twentySites,
         {{"http://site0.example/", 0}, {"http://site1.example/", 60}, {"http://site19.example/", 180}}, 3300},
    };
    for (const BoundCase& c : cases) {
        // A fresh store for each row keeps the rows from sharing cookies.
        OpenJar jar;
        for (const Response& response : c.responses)
            Receive(jar, response);
        for (const auto& [url, count] : c.sent)
            EXPECT_EQ(NamesFor(jar, url).size(), count) << c.name << ": " << url;
        EXPECT_EQ(jar.allCookies().size(), c.inAll) << c.name;
    }
}

TEST(FetchCookieJarTest, TheLatestOfOneResponseAreKeptAndASetAgainCookieIsNew)
{
    FetchCookieJar jar(QString(), nullptr);
    Receive(jar, {"http://shop.example.com/", 6500, "c"});
    const QByteArrayList kept = NamesFor(jar, "http://shop.example.com/");
    // Of the 6500 cookies, only the last 180 survive: c6320 through c6499.
    EXPECT_TRUE(kept.contains("c6499"));
    EXPECT_TRUE(kept.contains("c6320"));
    EXPECT_FALSE(kept.contains("c6319"));

    // c6320 set again is the latest: the next new cookie pushes out c6321.
    jar.setCookiesFromUrl({QNetworkCookie("c6320", "again")}, QUrl("http://shop.example.com/"));
    Receive(jar, {"http://shop.example.com/", 1, "new"});
    const QByteArrayList after = NamesFor(jar, "http://shop.example.com/");
    EXPECT_EQ(after.size(), 180);
    EXPECT_TRUE(after.contains("c6320"));
    EXPECT_TRUE(after.contains("new0"));
    EXPECT_FALSE(after.contains("c6321"));
}

TEST(FetchCookieJarTest, ACookieOverFourKilobytesIsRefusedAndReplacesNothing)
{
    const struct
    {
        qsizetype nameBytes;
        qsizetype valueBytes;
        bool kept;
    } cases[] = {{1, 4095, true}, {2048, 2048, true}, {1, 4096, false}, {4000, 97, false}, {1, 100000, false}};
    for (const auto& c : cases) {
        FetchCookieJar jar(QString(), nullptr);
        const QByteArray name(c.nameBytes, 'n');
        const QUrl url("http://shop.example.com/");
        jar.setCookiesFromUrl({QNetworkCookie(name, "before")}, url);
        jar.setCookiesFromUrl({QNetworkCookie(name, QByteArray(c.valueBytes, 'v'))}, url);
        const QList<QNetworkCookie> sent = jar.cookiesForUrl(url);
        ASSERT_EQ(sent.size(), 1) << c.nameBytes << "+" << c.valueBytes;
        // A refused cookie leaves the earlier six-byte value "before" in place.
        EXPECT_EQ(sent[0].value().size(), c.kept ? c.valueBytes : 6) << c.nameBytes << "+" << c.valueBytes;
    }
}

qsizetype LinesOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // Each stored cookie takes one line, so counting line feeds counts cookies.
    return file.readAll().count('\n');
}

TEST(FetchCookieJarTest, TheFileHoldsTheBoundedStoreAndAnUnboundedOneComesBackBounded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("FetchCookies"));
    {
        FetchCookieJar jar(path, nullptr);
        // The jar's scope ends before the file is counted, so anything it writes as it goes away
        // is already on disk.
        Receive(jar, {"http://shop.example.com/", 6500, "c", "", true});
    }
    EXPECT_EQ(LinesOf(path), 180);

    // A file written before the store was bounded.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    for (int i = 0; i < 6500; ++i)
        old.write("c" + QByteArray::number(i)
                  + "=v; expires=Wed, 01-Jan-2031 00:00:00 GMT; domain=shop.example.com; path=/\n");
    old.close();
    // Loading the 6500-line file keeps the newest 180, which shows the limit also applies to what
    // is read back.
    FetchCookieJar jar(path, nullptr);
    const QByteArrayList kept = NamesFor(jar, "http://shop.example.com/");
    EXPECT_EQ(kept.size(), 180);
    EXPECT_TRUE(kept.contains("c6499"));
}

TEST(FetchCookieJarTest, ALinkPlantedAtTheFileIsReplacedNotWrittenThrough)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    QFile planted(target);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("someone else's file\n");
    planted.close();
    // Other users may read the target, so the later permission check shows its mode was left
    // alone.
    ASSERT_TRUE(planted.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    const QString path = dir.filePath(QStringLiteral("FetchCookies"));
    ASSERT_TRUE(QFile::link(target, path));

    // The jar gets the link's path, and storing a persistent cookie must not reach the target.
    FetchCookieJar jar(path, nullptr);
    Receive(jar, {"http://shop.example.com/", 1, "c", "", true});

    ASSERT_TRUE(planted.open(QIODevice::ReadOnly));
    EXPECT_EQ(planted.readAll(), "someone else's file\n");
    EXPECT_EQ(planted.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::ReadOther | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QFileInfo store(path);
    // The link is replaced by a regular file that only its owner can read and write, holding the
    // one cookie.
    EXPECT_FALSE(store.isSymLink());
    EXPECT_EQ(store.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(LinesOf(path), 1);
}

}  // namespace
}  // namespace quillon
