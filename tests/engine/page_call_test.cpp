// Calls of the page's own functions (results) on the real engine: every way
// they travel (with a call's answer, as queued scripts, read by the page when
// large) keeps their order and their text, and a large one is read by its own
// document alone.

#include "engine_test.h"

#include "engine/qt/native_call_host.h"
#include "engine/qt/pulled_results.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace quillon {
namespace {

// The page writes down, in order, the calls of its functions and where its
// own script was, with each argument's length and first and last characters.
const QString kApp = QStringLiteral(R"(<html><head><script>
var got = [];
function note(name, args) {
  var a = args.length ? args[0] : undefined;
  got.push(args.length ? name + ' ' + a.length + ' ' + a.slice(0, 4) + a.slice(-4) : name);
}
function OnJsResult() { note('js', arguments); }
function OnLoginResult() { note('login', arguments); }
function OnHtmlError() { note('error', arguments); }
// Keeps this script running until the browser says what it sent meanwhile is sent.
function busyUntilSent() { while (!t.Call('sent?')) {} }
</script></head><body>app</body></html>)");

// ASCII text of `length` that starts and ends with `mark`.
QByteArray Text(qsizetype length, char mark)
{
    QByteArray text(length, 'x');
    for (qsizetype i = 0; i < length; ++i)
        text[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/"[i % 38];
    text.front() = mark;
    text.back() = mark;
    return text;
}

// What the page's note() writes for `call`.
QString Noted(const FunctionCall& call)
{
    const QString name = call.function == QLatin1String("OnJsResult")      ? QStringLiteral("js")
                         : call.function == QLatin1String("OnLoginResult") ? QStringLiteral("login")
                                                                           : QStringLiteral("error");
    if (!call.argument)
        return name;
    const QByteArray& a = *call.argument;
    return name + QLatin1Char(' ') + QString::number(a.size()) + QLatin1Char(' ')
        + QString::fromLatin1(a.left(4) + a.right(4));
}

const qsizetype kLarge = 3 << 20;
const FunctionCall kError{QStringLiteral("OnHtmlError"), std::nullopt, {}};
const FunctionCall kSmall{QStringLiteral("OnJsResult"), Text(1000, 's'), QStringLiteral("OnHtmlError")};
const FunctionCall kEmpty{QStringLiteral("OnJsResult"), QByteArray(""), QStringLiteral("OnHtmlError")};
const FunctionCall kLarge1{QStringLiteral("OnJsResult"), Text(kLarge, 'L'), QStringLiteral("OnHtmlError")};
const FunctionCall kLarge2{QStringLiteral("OnJsResult"), Text(kLarge + 1, 'M'), QStringLiteral("OnHtmlError")};
const FunctionCall kLargeLogin{QStringLiteral("OnLoginResult"), Text(kLarge + 2, 'G'), {}};

class PageCallTest : public EngineTest
{
protected:
    PageCallTest() { m_server.ServeHtml(QStringLiteral("/app"), kApp); }

    std::shared_ptr<QtBrowser> OpenApp()
    {
        m_client = std::make_shared<RecordingClient>();
        const QString url = m_server.Url(QStringLiteral("/app"));
        const auto browser = Open(m_client, url, true);
        EXPECT_TRUE(WaitForLine(*m_client, "end main " + url));
        return browser;
    }

    // The page's notes once `count` are there.
    QStringList Got(QtBrowser& browser, int count)
    {
        WaitFor([&] { return Evaluate(browser, QStringLiteral("got.length")).toInt() >= count; }, 20000);
        return Evaluate(browser, QStringLiteral("got.join('|')")).toString().split(QLatin1Char('|'));
    }

    PulledResults& Pulled() { return *m_engine->findChild<PulledResults*>(); }

    // Each call of t.Call(name) sends the page these calls while it runs.
    std::map<QString, std::vector<FunctionCall>> m_sent;
    std::shared_ptr<RecordingClient> m_client;
};

TEST_F(PageCallTest, CallsReachThePageInOrderWholeAndAfterTheCallHasReturned)
{
    struct Case
    {
        const char* name;
        std::vector<FunctionCall> sent;
    };
    const Case cases[] = {
        {"small", {kSmall}},
        {"empty", {kEmpty}},
        {"large", {kLarge1}},
        {"error then the empty result", {kError, kEmpty}},
        {"mixed", {kSmall, kLarge1, kError, kLargeLogin, kSmall, kLarge2}},
    };
    const auto browser = OpenApp();
    for (const Case& c : cases) {
        m_handler.execute = [&](const QString&, const ScriptValueList&, std::optional<ScriptValue>& retval) {
            for (const FunctionCall& call : c.sent)
                browser->GetMainFrame()->CallFunction(call);
            retval = ScriptValue::CreateInt(5);
            return true;
        };
        Evaluate(*browser, QStringLiteral("got = []; got.push('returned ' + t.Call()); got.push('after');"));
        QStringList expected{QStringLiteral("returned 5"), QStringLiteral("after")};
        for (const FunctionCall& call : c.sent)
            expected << Noted(call);
        EXPECT_EQ(Got(*browser, int(expected.size())), expected) << c.name;
        EXPECT_EQ(Pulled().Count(), 0) << c.name;
    }
}

TEST_F(PageCallTest, CallsSentWhenTheCallsWorkIsOverComeWithItsAnswer)
{
    const auto browser = OpenApp();
    int slices = 0;
    m_handler.execute = [&](const QString&, const ScriptValueList&, std::optional<ScriptValue>&) {
        slices = 0;
        m_handler.pending = [&](std::chrono::milliseconds) {
            if (++slices < 3)
                return false;
            for (const FunctionCall& call : {kError, kLarge1, kSmall})
                browser->GetMainFrame()->CallFunction(call);
            return true;
        };
        return true;
    };
    Evaluate(*browser, QStringLiteral("got = []; got.push('returned ' + t.Call());"));
    EXPECT_EQ(Got(*browser, 4), QStringList({"returned undefined", Noted(kError), Noted(kLarge1), Noted(kSmall)}));
    EXPECT_GE(slices, 3);
}

// Calls queued as scripts while the page is busy run before any made later,
// even those that would come with a later call's answer.
TEST_F(PageCallTest, CallsQueuedBehindEachOtherKeepTheirOrder)
{
    const auto browser = OpenApp();
    bool sentWhileBusy = false;
    m_handler.execute = [&](const QString&, const ScriptValueList& arguments, std::optional<ScriptValue>& retval) {
        const QString name = arguments.at(0).GetStringValue();
        if (name == QLatin1String("sent?")) {
            retval = ScriptValue::CreateBool(sentWhileBusy);
        } else if (name == QLatin1String("first")) {
            // Once the call has returned, while the page's script still runs.
            QTimer::singleShot(0, [&] {
                for (const FunctionCall& call : {kSmall, kLarge1, kEmpty})
                    browser->GetMainFrame()->CallFunction(call);
                sentWhileBusy = true;
            });
        } else {
            for (const FunctionCall& call : {kLarge2, kError})
                browser->GetMainFrame()->CallFunction(call);
        }
        return true;
    };
    Evaluate(*browser, QStringLiteral("got = []; t.Call('first'); busyUntilSent(); t.Call('second'); got.push('after');"));
    EXPECT_EQ(Got(*browser, 6),
              QStringList({"after", Noted(kSmall), Noted(kLarge1), Noted(kEmpty), Noted(kLarge2), Noted(kError)}));
    EXPECT_EQ(Pulled().Count(), 0);
}

// The page reads a large argument without blocking; calls sent after it,
// with later answers or from the page's next task, wait until it has run.
TEST_F(PageCallTest, CallsSentWhileALargeOneIsReadWaitForIt)
{
    const auto browser = OpenApp();
    const std::map<QString, FunctionCall> sent{{QStringLiteral("first"), kLarge1},
                                               {QStringLiteral("second"), kSmall},
                                               {QStringLiteral("third"), kError}};
    m_handler.execute = [&](const QString&, const ScriptValueList& arguments, std::optional<ScriptValue>&) {
        browser->GetMainFrame()->CallFunction(sent.at(arguments.at(0).GetStringValue()));
        return true;
    };
    Evaluate(*browser, QStringLiteral("got = []; t.Call('first'); t.Call('second');"
                                      "setTimeout(function () { t.Call('third'); }, 0);"));
    EXPECT_EQ(Got(*browser, 3), QStringList({Noted(kLarge1), Noted(kSmall), Noted(kError)}));
}

// One that throws does not keep the next from the page.
TEST_F(PageCallTest, AFunctionThatThrowsDoesNotStopTheNextCall)
{
    const auto browser = OpenApp();
    m_handler.execute = [&](const QString&, const ScriptValueList&, std::optional<ScriptValue>&) {
        for (const FunctionCall& call : {kError, kSmall, kLarge1})
            browser->GetMainFrame()->CallFunction(call);
        return true;
    };
    Evaluate(*browser, QStringLiteral("got = []; var errorOnce = OnHtmlError;"
                                      "OnHtmlError = function () { OnHtmlError = errorOnce; throw new Error('x'); };"
                                      "t.Call();"));
    EXPECT_EQ(Got(*browser, 2), QStringList({Noted(kSmall), Noted(kLarge1)}));
}

// A large argument gone before its document read it (its document went, or
// it was taken away) reaches the page as a failed fetch does.
TEST_F(PageCallTest, ALargeArgumentThatCannotBeReadIsGivenEmptyAfterItsNotice)
{
    const auto browser = OpenApp();
    m_handler.execute = [&](const QString&, const ScriptValueList&, std::optional<ScriptValue>&) {
        QTimer::singleShot(0, [&] {
            browser->GetMainFrame()->CallFunction(kLarge1);
            browser->GetMainFrame()->CallFunction(kLargeLogin);
            ASSERT_EQ(Pulled().Count(), 2);
            Pulled().DropOwnedBy(&browser->CallHost());
        });
        return true;
    };
    Evaluate(*browser, QStringLiteral("got = []; t.Call();"));
    EXPECT_EQ(Got(*browser, 3), QStringList({"error", "js 0 ", "login 0 "}));
}

TEST_F(PageCallTest, APageThatNavigatesAwayLeavesNothingKept)
{
    const auto browser = OpenApp();
    const QString other = m_server.OtherOriginUrl(QStringLiteral("/app"));
    bool sent = false;
    m_handler.execute = [&](const QString&, const ScriptValueList& arguments, std::optional<ScriptValue>& retval) {
        if (arguments.at(0).IsString()) {
            retval = ScriptValue::CreateBool(sent);
            return true;
        }
        // The read waits behind the page's script while the page leaves.
        QTimer::singleShot(0, [&] {
            browser->GetMainFrame()->CallFunction(kLarge1);
            browser->GetMainFrame()->LoadURL(other);
            sent = true;
        });
        return true;
    };
    Start(*browser, QStringLiteral("t.Call(); busyUntilSent();"));
    ASSERT_TRUE(WaitForLine(*m_client, "end main " + other));
    EXPECT_EQ(Evaluate(*browser, QStringLiteral("got.join('|')")).toString(), QString());
    EXPECT_TRUE(WaitFor([&] { return Pulled().Count() == 0; }, 5000));

    // One sent while a document of the other origin is there is dropped at
    // once, and does not wait for the app's document to come back.
    browser->GetMainFrame()->CallFunction(kLarge2);
    browser->GetMainFrame()->CallFunction(kSmall);
    EXPECT_EQ(Pulled().Count(), 0);
    const QString app = m_server.Url(QStringLiteral("/app"));
    browser->GetMainFrame()->LoadURL(app);
    ASSERT_TRUE(WaitFor([&] { return m_client->lines.count("end main " + app) == 2; }));
    browser->GetMainFrame()->CallFunction(kError);
    EXPECT_EQ(Got(*browser, 1), QStringList({Noted(kError)}));
}

// The scheme is the profile's: a document of another origin that learns an
// address is refused, and the result stays for its own document, which reads
// it once.
TEST_F(PageCallTest, AReadFromAnotherOriginIsRefusedAndAReadIsOneShot)
{
    const auto browser = OpenApp();
    auto strangerClient = std::make_shared<RecordingClient>();
    const QString other = m_server.OtherOriginUrl(QStringLiteral("/app"));
    const auto stranger = Open(strangerClient, other, false);
    ASSERT_TRUE(WaitForLine(*strangerClient, "end main " + other));

    const QByteArray text = Text(kLarge, 'K');
    const QString address =
        Pulled().Keep(text, browser->CallHost().TrustedOrigins(), &browser->CallHost());
    const QString read = QStringLiteral(R"((function () {
      var r = new XMLHttpRequest();
      try { r.open('GET', '%1', false); r.send(); } catch (e) { return 'refused'; }
      return r.status === 200 ? r.responseText : 'status ' + r.status;
    })())").arg(address);
    EXPECT_EQ(Evaluate(*stranger, read).toString(), QStringLiteral("refused"));
    EXPECT_EQ(Pulled().Count(), 1);
    EXPECT_EQ(Evaluate(*browser, read).toString().toLatin1(), text);
    EXPECT_EQ(Evaluate(*browser, read).toString(), QStringLiteral("refused"));
    EXPECT_EQ(Pulled().Count(), 0);
}

}  // namespace
}  // namespace quillon
