/*
 * Builds the HTML error page and shows it, escaping the address and error text so that neither can
 * add markup.
 */
#include "clients/error_page.h"

#include "engine/browser_client.h"

namespace quillon {

namespace {

// Ampersand, less-than, greater-than and double quote, as character references.
QString EscapeHtmlText(const QString& text)
{
    QString escaped;
    // The result has at least one character per input character, so reserving that much covers
    // text with nothing to escape.
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': escaped += QLatin1String("&amp;"); break;
        case '<': escaped += QLatin1String("&lt;"); break;
        case '>': escaped += QLatin1String("&gt;"); break;
        case '"': escaped += QLatin1String("&quot;"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

QString BuildErrorPage(int errorCode, const QString& errorText, const QString& failedUrl)
{
    // Example: failed address "a<b", error text "x" and code 7 give "Failed to load URL a&lt;b
    // with error x (7).".
    return QStringLiteral("<html><body bgcolor=\"white\"><h2>Failed to load URL ") + EscapeHtmlText(failedUrl)
        + QStringLiteral(" with error ") + EscapeHtmlText(errorText) + QStringLiteral(" (")
        + QString::number(errorCode) + QStringLiteral(").</h2></body></html>");
}

void ShowErrorPage(Frame& frame, int errorCode, const QString& errorText, const QString& failedUrl)
{
    if (errorCode == kAbortedErrorCode)
        return;
    // The page is loaded under the failed address rather than a blank one.
    frame.LoadString(BuildErrorPage(errorCode, errorText, failedUrl), failedUrl);
}

}  // namespace quillon
