#pragma once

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
class NativeChannel
{
public:
    // The prompt message that marks a native call.
    static const QString kMarker;
    // While the work a call left is going on, the script's prompt() gets
    // kPendingReply and asks again with kWaitMarker.
    static const QString kWaitMarker;
    static const QString kPendingReply;

    // The script to inject into the page's main world at document creation.
    // It defines the extension only in documents of one of `trustedOrigins`
    // (see OriginOf).
    static QString BuildScript(const QString& extensionSource, const QStringList& trustedOrigins);

    // Decodes a call sent by the script. False when `payload` is malformed.
    static bool DecodeCall(const QString& payload, QString& name, ScriptValueList& arguments);

    // What the script's prompt() receives for a handled call; nullopt makes it
    // return null, which the script turns into undefined.
    static std::optional<QString> EncodeResult(bool handled, const std::optional<ScriptValue>& retval);
};

}  // namespace quillon
