/*
 * Builds one PEM bundle per fetch thread: the system CA file read through libcurl, followed by the
 * certificates added to Qt's default TLS configuration.
 */
#include "bridge/fetch_authorities.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace quillon {

const curl_blob* AddedAuthorities(CURL* handle)
{
    static thread_local QList<QSslCertificate> s_added;
    static thread_local QByteArray s_pem;
    static thread_local curl_blob s_blob;
    const QList<QSslCertificate> added = QSslConfiguration::defaultConfiguration().caCertificates();
    if (added.isEmpty())
        return nullptr;
    // The cache is compared by value, so the file is read and the bundle rebuilt only after the
    // added list changes.
    if (added != s_added) {
        // A bundle given as data replaces libcurl's file: the system's come first.
        char* bundle = nullptr;
        curl_easy_getinfo(handle, CURLINFO_CAINFO, &bundle);
        QFile system(QString::fromLocal8Bit(bundle ? bundle : ""));
        s_pem = system.open(QIODevice::ReadOnly) ? system.readAll() : QByteArray();
        for (const QSslCertificate& certificate : added)
            s_pem += '\n' + certificate.toPem();
        s_added = added;
        // CURL_BLOB_COPY makes libcurl copy the data when the option is set.
        s_blob = {s_pem.data(), std::size_t(s_pem.size()), CURL_BLOB_COPY};
    }
    return &s_blob;
}

}  // namespace quillon
