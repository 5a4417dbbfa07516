#pragma once

#include "engine/native_handler.h"

#include <QString>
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
// does it define the extension.
class NativeChannel
{
public:
    // The prompt message that marks a native call.
    static const QString kMarker;
    // While the work a call left is going on, the script's prompt() gets a
    // reply starting with kPendingPrefix and asks again with kWaitMarker and
    // that reply, until it gets the call's own answer.
    static const QString kWaitMarker;
    static const QString kPendingPrefix;
    // The hello's payload from a top-level document, and the browser's yes.
    static const QString kTopDocument;
    static const QString kHelloYes;

    // The script to inject into the page's main world at document creation,
    // in every frame; `helloMarker` is the hello's prompt message.
    static QString BuildScript(const QString& extensionSource, const QString& helloMarker);

    // Decodes a call sent by the script. False when `payload` is malformed.
    static bool DecodeCall(const QString& payload, QString& name, ScriptValueList& arguments);

    // What the script's prompt() receives for a handled call; nullopt makes it
    // return null, which the script turns into undefined.
    static std::optional<QString> EncodeResult(bool handled, const std::optional<ScriptValue>& retval);
};

}  // namespace quillon
