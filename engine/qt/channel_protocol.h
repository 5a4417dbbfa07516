#pragma once

#include <QString>

// Every prompt() message between the scripts Quillon puts into pages and the
// browser, in one place; docs/design.md ("The page channel") shows them in
// sequence. A prompt carries a message and a payload; the browser's reply is
// the prompt's return value, and null (no reply) means refused.
namespace quillon::channel_protocol {

// Hello: the first prompt of every document the extension may be in. The
// message is kHelloPrefix and a token made per browser, which page scripts
// never see; the payload says whether the document is at the top. The reply
// kHelloYes, only to a trusted origin, makes the script define the extension.
inline const QString kHelloPrefix = QStringLiteral("quillon:hello:");
inline const QString kTopDocument = QStringLiteral("top");
inline const QString kSubDocument = QStringLiteral("sub");
inline const QString kHelloYes = QStringLiteral("yes");

// A native call, from a sub-frame and from the main frame; the payload is
// the call's items (NativeChannel::DecodeCall). The reply is the JSON answer
// (NativeChannel::EncodeResult); the main frame's may carry results.
inline const QString kCall = QStringLiteral("quillon:native");
inline const QString kMainFrameCall = QStringLiteral("quillon:native:main");

// A call whose work goes on (SetUrl's fetch) is answered with kPendingPrefix
// and a number; the script asks again with kWait and that reply, until the
// answer comes.
inline const QString kPendingPrefix = QStringLiteral("quillon:pending:");
inline const QString kWait = QStringLiteral("quillon:wait");

// A call's longest string argument, when long, goes just before the call as
// the payload of a prompt of its own; the call names it with an "a" item.
inline const QString kApart = QStringLiteral("quillon:apart");

// A trusted top document asks with kResults (payload kTopDocument) for the
// results waiting for it, once the results bell (resources/page/results_bell.js),
// which carries none of them, tells it there are some. The reply is
// NativeChannel::EncodeCalls'.
inline const QString kResults = QStringLiteral("quillon:results");

// A frame's document start and load end, from an isolated world: the message
// is kFrameReportPrefix and a token made per reporter; the payload is JSON
// (FrameReporter::Decode). The reply is kFrameReportHeard. A sub-frame whose
// prompts are ignored (a sandbox without allow-modals) writes the token and
// the payload as one console message instead.
inline const QString kFrameReportPrefix = QStringLiteral("quillon:frame:");
inline const QString kFrameReportHeard = QStringLiteral("heard");

}  // namespace quillon::channel_protocol
