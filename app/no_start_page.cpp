#include "app/no_start_page.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

namespace quillon {

namespace {

class PageQuery
{
public:
    // Every character but letters, digits and "-._~" is %-encoded, so that the
    // page reads back paths with "+", "&" or "%" as they are.
    void Add(const char* key, const QString& value)
    {
        m_items << QLatin1String(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    void Add(const char* key, const std::string& path) { Add(key, QFile::decodeName(path.c_str())); }

    QString Address() const
    {
        return QStringLiteral("qrc:/pages/no_start_page.html?") + m_items.join(QLatin1Char('&'));
    }

private:
    QStringList m_items;
};

// "localhost:8080/app" parses as the scheme "localhost", but what follows
// the colon is a port: an address typed without its scheme.
bool HasScheme(const QUrl& url)
{
    const QString path = url.path();
    return !url.scheme().isEmpty() && !(url.host().isEmpty() && !path.isEmpty() && path.front().isDigit());
}

}  // namespace

QString NoStartPageAddress(const Settings& settings, const std::vector<std::string>& placesLooked)
{
    PageQuery query;
    if (settings.configFile.empty()) {
        query.Add("missing", QStringLiteral("config"));
        for (const std::string& place : placesLooked)
            query.Add("place", place);
        return query.Address();
    }
    if (settings.startUrl.isEmpty()) {
        query.Add("missing", QStringLiteral("address"));
    } else if (!HasScheme(QUrl(settings.startUrl))) {
        query.Add("missing", QStringLiteral("scheme"));
        query.Add("address", settings.startUrl);
    } else {
        return {};
    }
    // Once config.ini is found, the trace names that file alone.
    query.Add("file", settings.configFile);
    query.Add("place", settings.configFile);
    return query.Address();
}

}  // namespace quillon
