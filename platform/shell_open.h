#pragma once

#include <QUrl>
#include <string>

namespace quillon {

// What the desktop's opener is given for `text`: text with a scheme is that
// address (parsed tolerantly, as the Windows shell takes it); an absolute path
// is a file; a bare "www." address is a web address; anything else is what
// the desktop makes of typed-in text, never a path under the program's
// working directory. Empty for empty text.
QUrl ShellTarget(const QString& text);

// Opens a file, folder or address with the desktop's opener, the way the
// shell's "open" verb does; never through a shell, and never as an option of
// the opener. The narrow text is GBK. Empty text opens nothing.
void ShellOpen(const std::string& narrowText);

}  // namespace quillon
