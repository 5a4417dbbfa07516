#include "platform/shell_open.h"

#include "platform/code_page.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace quillon {

void ShellOpen(const std::string& narrowText)
{
    const QString text = FromNarrow(narrowText);
    if (text.isEmpty())
        return;
    const QUrl asUrl(text, QUrl::StrictMode);
    const bool hasScheme = asUrl.isValid() && asUrl.scheme().size() > 1;
    QDesktopServices::openUrl(hasScheme ? asUrl : QUrl::fromLocalFile(QDir::current().absoluteFilePath(text)));
}

}  // namespace quillon
