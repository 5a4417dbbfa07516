#include "platform/shell_open.h"

#include "platform/code_page.h"

#include <QDesktopServices>

namespace quillon {

QUrl ShellTarget(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(trimmed);
    const QUrl address(trimmed, QUrl::TolerantMode);
    // One letter before a colon would be a drive on Windows, not a scheme.
    if (address.isValid() && address.scheme().size() > 1)
        return address;
    // Typed-in text: "www.example.com" becomes http://www.example.com; no
    // working directory is given, so nothing resolves against it.
    return QUrl::fromUserInput(trimmed);
}

void ShellOpen(const std::string& narrowText)
{
    const QUrl target = ShellTarget(FromNarrow(narrowText));
    // An address never reaches the opener as an option.
    if (target.isValid() && !target.toString().startsWith(QLatin1Char('-')))
        QDesktopServices::openUrl(target);
}

}  // namespace quillon
