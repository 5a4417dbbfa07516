#pragma once

#include <QByteArray>
#include <QStringList>
#include <QWebEngineUrlSchemeHandler>
#include <map>

namespace quillon {

// Large results wait here until the page reads them, by an XMLHttpRequest of
// an address of this scheme: the page's script never has to be made from
// them. Each is kept under a random one-shot address for the
// documents of the origins given, and is read by nobody else; its owner drops
// what was not read once the document it was for has gone.
class PulledResults : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    static const QByteArray kScheme;

    // Makes the scheme known to the engine; before the application object exists.
    static void RegisterScheme();

    explicit PulledResults(QObject* parent = nullptr);

    // Keeps `text` for one read from a document of one of `origins`; returns
    // the address to read it from.
    QString Keep(QByteArray text, const QStringList& origins, const QObject* owner);
    void DropOwnedBy(const QObject* owner);
    // How many are kept.
    int Count() const { return int(m_kept.size()); }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    struct Kept
    {
        QByteArray text;
        QStringList origins;
        const QObject* owner;
    };
    std::map<QString, Kept> m_kept;
};

}  // namespace quillon
