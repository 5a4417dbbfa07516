#pragma once

#include <QByteArray>
#include <QString>
#include <map>

namespace quillon {

// A request that a browser frame loads: method, address, header lines (a
// multimap ordered by name, as the header map of a browser request) and body.
struct Request
{
    using HeaderMap = std::multimap<QString, QString>;

    QString url;
    QString method = QStringLiteral("GET");
    HeaderMap headers;
    QByteArray postData;
};

}  // namespace quillon
