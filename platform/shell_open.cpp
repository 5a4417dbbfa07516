#include "platform/shell_open.h"

#include "platform/code_page.h"

#include <QDesktopServices>
#include <QDir>

namespace quillon {

QUrl ShellTarget(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Cleaned, so that "//x" is the path /x and not a network host.
    if (trimmed.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(QDir::cleanPath(trimmed));
    const QUrl address(trimmed, QUrl::TolerantMode);
    // One letter before a colon would be a drive on Windows, not a scheme.
    if (address.isValid() && address.scheme().size() > 1)
        return address;
    // Typed-in text: "www.example.com" becomes http://www.example.com; no
    // working directory is given, and a relative file is nothing to open.
    const QUrl typed = QUrl::fromUserInput(trimmed);
    if (typed.isLocalFile() && !typed.toLocalFile().startsWith(QLatin1Char('/')))
        return {};
    return typed;
}

void ShellOpen(const std::string& narrowText)
{
    const QUrl target = ShellTarget(FromNarrow(narrowText));
    // An address never reaches the opener as an option.
    if (target.isValid() && !target.toString().startsWith(QLatin1Char('-')))
        QDesktopServices::openUrl(target);
}

}  // namespace quillon
