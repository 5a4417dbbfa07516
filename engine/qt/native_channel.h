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
// does it define the extension.
class NativeChannel
{
public:
    // The prompt messages that mark a native call: from a sub-frame, and from
    // the main frame, whose calls can bring results back with their answer.
    static const QString kMarker;
    static const QString kMainFrameMarker;
    // While the work a call left is going on, the script's prompt() gets a
    // reply starting with kPendingPrefix and asks again with kWaitMarker and
    // that reply, until it gets the call's own answer.
    static const QString kWaitMarker;
    static const QString kPendingPrefix;
    // A call's longest string argument, when long, goes just before the call
    // as the payload of a prompt of its own with this message, so that the
    // script never copies it into the call's text; the call names it with an
    // "a" item.
    static const QString kApartMarker;
    // A top-level document of the channel asks with this message for the
    // calls of its functions that wait for it (EncodeCalls'), once told by
    // kResultsScript that there are some.
    static const QString kResultsMarker;
    static const QString kResultsScript;
    // The hello's payload from a top-level document, and the browser's yes.
    static const QString kTopDocument;
    static const QString kHelloYes;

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
    // EncodeCall's calls as the reply to kResultsMarker; empty when none.
    static QString EncodeCalls(const QStringList& calls);
};

}  // namespace quillon
