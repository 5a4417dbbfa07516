#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillon {

// A call of one of the page's own global functions, as the script
// "Name('argument')" or "Name()" makes it. The argument is ASCII text that
// needs no escaping in a quoted script string (such as Base64), and may be
// tens of megabytes: it is shared, never copied.
struct FunctionCall
{
    QString function;
    std::optional<QByteArray> argument;
    // When an argument is lost on its way to the page (a document that may not
    // read it), the page still hears of it: this function is called without
    // an argument (none when empty), then `function` with an empty one.
    QString lostNotice;

    // The call as script text.
    QString ScriptText() const;
};

}  // namespace quillon
