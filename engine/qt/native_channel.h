#pragma once

#include "engine/function_call.h"
#include "engine/native_handler.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quillon {

// The synchronous channel between an extension's script and its native
// handler. Each `native function Name();` of the extension source becomes a
// function that sends its name and arguments, with their types, through the
// page's prompt() (captured before any page script runs), and returns what the
// handler gave.
//
// A document first says hello (with a token that page scripts never see, and
// whether it is a top-level document); only when the browser answers "yes"
// does it define the extension. channel_protocol.h names the messages.
class NativeChannel
{
public:
    // The script to inject into the page's main world at document creation,
    // in every frame; `helloMarker` is the hello's prompt message.
    static QString BuildScript(const QString& extensionSource, const QString& helloMarker);

    // Decodes a call sent by the script, with the argument sent apart before
    // it, if any. False when `payload` is malformed, or names an argument
    // sent apart that did not come.
    static bool DecodeCall(const QString& payload, QString& name, ScriptValueList& arguments,
                           std::optional<QString> apart = std::nullopt);

    // What the script's prompt() receives for a call: its value when it was
    // handled and gave one, and `calls` (EncodeCall's), which the page makes
    // once the call has returned. Empty, which the script turns into
    // undefined, when there is neither.
    static QString EncodeResult(bool handled, const std::optional<ScriptValue>& retval, const QStringList& calls = {});

    // A call of a page function to make, with its argument, or, given
    // `pullAddress`, with the argument the page reads from there. An argument
    // that cannot be read is given empty, after a call of its lost notice.
    static QString EncodeCall(const FunctionCall& call, const QString& pullAddress = {});
    // EncodeCall's calls as the reply to channel_protocol::kResults; empty when none.
    static QString EncodeCalls(const QStringList& calls);
};

}  // namespace quillon
