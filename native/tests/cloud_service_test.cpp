// Signed requests, tokens and the service and analysis calls, against the fake service.
#include <gtest/gtest.h>

#include "cloud/analysis.hpp"
#include "cloud/devices.hpp"
#include "cloud/identity.hpp"
#include "cloud/service_calls.hpp"
#include "cloud/signed_request.hpp"
#include "cloud/tokens.hpp"
#include "tests/cloud_session.hpp"

using namespace brs;
using namespace brs::cloud;
using namespace brs::testing;
using json = nlohmann::json;

namespace {

// Tests reach the fake service in two ways: send_new signs a request directly, without a session,
// while api_get and the calls built on it go through the tokens first. Answers prepared with
// inject are used up by the next requests to that path.
class Service : public CloudFixture {
protected:
    // A request of a device that is not signed in, as the sign-in and management flows send them.
    Result<json> send_new(const std::string& path, std::string body = {}, const char* method = "GET") {
        // The first call creates the key and leaves it in the session's secrets, so later calls in
        // the same test sign with the same key.
        auto key = device_signing_key(dir, cloud->session.secrets).release_value();
        ServiceRequest r{method, path, std::move(body), std::nullopt, std::nullopt, "new"};
        return signed_request(*cloud, r, key);
    }
    void inject(const std::string& path, json shape, int times = 1) {
        // The shape is a copy, so a caller can reuse its own object. The path is given without a
        // query and still matches requests that have one, which lets tests vary the query freely.
        shape["path"] = path;
        shape["times"] = times;
        fake().inject(shape);
    }
};

// The fake has no such endpoint and answers 404 unless a test injects something, so a plain probe
// fails and yet proves that a request went out.
constexpr const char* probe = "/api/desktop/v1/probe";

}  // namespace

TEST_F(Service, StatusTableAcrossEveryErrorStatus) {
    for (int status = 400; status <= 599; ++status) {
        inject(probe, {{"status", status}});
        // The status in the query makes every signing string different. With one fixed path the
        // duplicate guard would hold back repeats sent within the same second, and the check on
        // waits after the loop would fail.
        auto r = send_new(std::string(probe) + "?s=" + std::to_string(status));
        ASSERT_FALSE(r.ok()) << status;
        // The expected record comes from the same mapping whose texts are pinned by the
        // SigningStringAndStatusMapping test, so this loop checks that the mapping is reached for
        // every status and is not altered on the way.
        auto expected = error_from_answer(status, nullptr);
        EXPECT_EQ(r.error().code, expected.code) << status;
        EXPECT_EQ(r.error().message, expected.message) << status;
        EXPECT_EQ(r.error().status, status);
        EXPECT_FALSE(r.error().details);
    }
    EXPECT_EQ(clock.waits.load(), 0) << "different paths are never delayed";

    // A success without usable JSON is still a success, with a null value, whether the body is
    // empty, plain text or very long. On an error status such a body is ignored and the status
    // alone decides. Redirects count as failures.
    struct Case {
        json shape;
        bool ok;
        const char* code;
    } cases[] = {
        {{{"status", 204}}, true, nullptr},
        {{{"status", 200}, {"text", "plain words"}}, true, nullptr},
        {{{"status", 404}, {"text", "<html>not found</html>"}}, false, "request_failed"},
        {{{"status", 503}, {"body", {{"error", "down"}}}}, false, "server_error"},
        {{{"status", 302}, {"headers", {{"location", "/api/desktop/v1/elsewhere"}}}}, false, "request_failed"},
        {{{"status", 307}, {"headers", {{"location", "http://127.0.0.2:9/steal"}}}}, false, "request_failed"},
        // 8 MiB of white space: read to its end, and not JSON.
        {{{"status", 200}, {"oversize", 8 << 20}}, true, nullptr},
        {{{"status", 502}, {"oversize", 8 << 20}}, false, "server_error"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.dump());
        inject(probe, c.shape);
        auto r = send_new(std::string(probe) + "?case=" + std::to_string(n++));
        ASSERT_EQ(r.ok(), c.ok);
        if (c.ok) EXPECT_TRUE(r->is_null());
        else EXPECT_EQ(r.error().code, c.code);
    }
    // Had the client followed the first redirect, its target would show up among the requests the
    // fake recorded.
    for (auto& line : seen()) EXPECT_EQ(line.find("elsewhere"), std::string::npos) << "no redirect is followed";

    // The device-limit answer: the service's code and message, details without the token, the token kept.
    inject(probe, {{"status", 403},
                   {"body", json::parse(R"({"error":{"code":"device_limit","message":"…","manage_token":"t","max":2}})")}});
    auto r = send_new(std::string(probe) + "?limit");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "device_limit");
    EXPECT_EQ(r.error().message, "…");
    EXPECT_EQ(r.error().status, 403);
    EXPECT_EQ(r.error().details, json({{"max", 2}}));
    // The token has a field of its own in the error, for the code that handles the device limit,
    // and is left out both of the details and of the serialized form.
    EXPECT_EQ(r.error().manage_token, "t");
    EXPECT_FALSE(serialize_command_error(r.error()).contains("manage_token"));
}

TEST_F(Service, OfflineWhenDownDroppedOrRefused) {
    // The fake takes the request and closes the connection without an answer, so this covers a
    // failure after connecting. The dead origin below covers a connection that cannot be made at
    // all.
    inject(probe, {{"drop", true}});
    auto dropped = send_new(probe);
    ASSERT_FALSE(dropped.ok());
    EXPECT_EQ(dropped.error().code, "offline");
    EXPECT_EQ(dropped.error().message, "تعذّر الاتصال بالخادم. تحقق من الإنترنت ثم حاول مرة أخرى.");

    cloud->origin = dead_origin();
    auto down = send_new(probe);
    ASSERT_FALSE(down.ok());
    EXPECT_EQ(down.error().code, "offline");
    // No answer means no status: 0 is what tells a network failure from an error the service sent.
    EXPECT_EQ(down.error().status, 0);
    EXPECT_FALSE(down.error().details);

    // Plain http to another host would carry the signature and the token in the clear.
    cloud->origin = "http://service.example";
    auto refused = send_new(probe);
    ASSERT_FALSE(refused.ok());
    // The code is internal rather than offline, because the origin rule refuses the request before
    // any attempt to connect.
    EXPECT_EQ(refused.error().code, "internal");
}

// libcurl repeats a request by itself when a reused connection dies before a single byte of
// answer. For a POST that could carry out the action twice, so it must not travel on a kept-alive
// connection.
TEST_F(Service, ASignedPostIsNeverSentTwiceWhenItsConnectionDies) {
    // A first answer leaves a kept-alive connection; the service then closes it on the POST unanswered.
    ASSERT_FALSE(send_new(probe).ok());
    fake().clear_requests();
    inject("/api/desktop/v1/logout", {{"drop", true}});
    auto r = send_new("/api/desktop/v1/logout", "{}", "POST");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "offline");
    // Exactly one entry is expected; a second would be the automatic repeat.
    EXPECT_EQ(seen(), (std::vector<std::string>{"POST /api/desktop/v1/logout"}));

    // A read may still reuse the connection, and curl may try it again: it changes nothing.
    fake().clear_requests();
    ASSERT_FALSE(send_new(probe).ok());
    EXPECT_EQ(seen(), (std::vector<std::string>{"GET " + std::string(probe)}));
}

// Ed25519 gives the same signature for the same text, so two equal requests within one second
// would look like a replay. The guard waits until the time in the signing string has changed.
TEST_F(Service, DuplicateGuardWaitsOnceForTheSameSigningString) {
    ASSERT_FALSE(send_new(probe).ok());  // 404 from the fake: the request left all the same
    ASSERT_FALSE(send_new(probe).ok());
    EXPECT_EQ(clock.waits.load(), 1);
    auto log = fake().requests();
    ASSERT_EQ(log.size(), 2u);
    // The second request carries the next second: if the first was signed at T, the second is
    // signed at T+1. The log stores the times as text, hence the conversion.
    EXPECT_EQ(std::stoull(log[1]["timestamp"].get<std::string>()), std::stoull(log[0]["timestamp"].get<std::string>()) + 1);
    EXPECT_NE(log[0]["signature"], log[1]["signature"]);

    // Same body on another path, or another body on the same path: no wait.
    ASSERT_FALSE(send_new(std::string(probe) + "/b").ok());
    ASSERT_FALSE(send_new(std::string(probe) + "/b", "{\"x\":1}", "POST").ok());
    // The path is the same as in the line before, but the body hash is part of the signing string,
    // so the two differ and may leave within one second.
    ASSERT_FALSE(send_new(std::string(probe) + "/b", "{\"x\":2}", "POST").ok());
    EXPECT_EQ(clock.waits.load(), 1);
    auto posted = fake().requests().back();
    EXPECT_TRUE(posted["content_type"].is_null()) << "no content type the caller did not give";
}

TEST_F(Service, SignedInCallsCarryAVerifiedSignature) {
    signed_in();
    // The fake checks every signature with Node's own Ed25519 and refuses replays and stale times.
    auto me = api_get(*cloud, "/api/desktop/v1/me");
    ASSERT_TRUE(me.ok()) << me.error().code;
    auto log = fake().requests();
    // One request means that a token fresh from signing in is used as it is, without a refresh
    // before it.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0]["content_type"].is_null());
    EXPECT_EQ(log[0]["body_bytes"], 0);

    // A clock an hour off is outside the service's time window (the signature covers the time): the
    // call and the refresh after it are refused, and a refused refresh signs the device out.
    clock.wall_ms = -3600 * 1000;
    fake().clear_requests();
    auto stale = api_get(*cloud, "/api/desktop/v1/me?again");
    ASSERT_FALSE(stale.ok());
    EXPECT_EQ(stale.error().code, "not_logged_in");
    EXPECT_EQ(seen(), (std::vector<std::string>{"GET /api/desktop/v1/me?again", "POST /api/desktop/v1/token/refresh"}));
}

TEST_F(Service, RefreshAtThirtySecondsLeftNotAtThirtyOne) {
    signed_in();  // the fake gives 900 seconds
    // 869 of the 900 seconds have passed and 31 are left, so the token is still used.
    clock.mono_s = 900 - 31;
    ASSERT_TRUE(api_get(*cloud, "/api/desktop/v1/me?a").ok());
    EXPECT_EQ(seen(), std::vector<std::string>{"GET /api/desktop/v1/me?a"});
    fake().clear_requests();
    // With exactly 30 seconds left the refresh comes before the call, so the limit belongs to the
    // refreshing side.
    clock.mono_s = 900 - 30;
    ASSERT_TRUE(api_get(*cloud, "/api/desktop/v1/me?b").ok());
    EXPECT_EQ(seen(), (std::vector<std::string>{"POST /api/desktop/v1/token/refresh", "GET /api/desktop/v1/me?b"}));
    // An ordered_json is needed to see the members as they were sent; the plain json type sorts
    // them by name and would hide a change of order.
    auto body = nlohmann::ordered_json::parse(fake().requests()[0]["body"].get<std::string>());
    std::vector<std::string> members;
    for (auto& [k, v] : body.items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"refresh_token", "device_id", "install_id", "platform", "app_version"}));
    EXPECT_EQ(fake().requests()[0]["device_id"], "dev-1");
}

TEST_F(Service, UnauthorisedThenRefreshAndRepeatOnce) {
    signed_in();
    // The service forgot the access token: one refresh, one repeat of the very same request.
    fake().control("expire");
    auto r = api_get(*cloud, "/api/desktop/v1/me");
    ASSERT_TRUE(r.ok()) << r.error().code << " " << r.error().message;
    EXPECT_EQ(seen(), (std::vector<std::string>{"GET /api/desktop/v1/me", "POST /api/desktop/v1/token/refresh",
                                                "GET /api/desktop/v1/me"}));
    auto log = fake().requests();
    // The repeat has the same method, path and body as the first request, so only a later time can
    // have changed the signature.
    EXPECT_NE(log[0]["signature"], log[2]["signature"]) << "the repeat is never a replay";

    fake().clear_requests();
    // Two refusals are prepared, one for the call and one for its repeat. The refresh between them
    // succeeds, so the three requests are call, refresh and repeat, after which the 401 is
    // reported to the caller.
    inject("/api/desktop/v1/tickets", {{"status", 401}}, 2);
    auto twice = api_get(*cloud, "/api/desktop/v1/tickets");
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().code, "session_expired");
    EXPECT_EQ(seen().size(), 3u) << "no second repeat";
}

TEST_F(Service, RefreshRefusalsSignOutButBusyServiceKeepsTheTokens) {
    signed_in();
    // A copy is taken now, because the session's own value is what the next steps might change.
    auto refresh_token = cloud->session.secrets.refresh_token;
    // At 900 seconds the token has run out, so each of the following calls must refresh before it
    // can send anything else.
    clock.mono_s = 900;
    inject("/api/desktop/v1/token/refresh", {{"status", 429}});
    auto busy = api_get(*cloud, "/api/desktop/v1/me");
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.error().code, "rate_limited");
    EXPECT_EQ(cloud->session.secrets.refresh_token, refresh_token);
    // The file is checked as well as the session: a busy answer that cleared only the stored copy
    // would sign the user out at the next start.
    EXPECT_EQ(load_credentials(dir).refresh_token, refresh_token);

    inject("/api/desktop/v1/token/refresh", {{"status", 401}});
    auto refused = api_get(*cloud, "/api/desktop/v1/me");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "not_logged_in");
    EXPECT_EQ(refused.error().message, "سجّل الدخول أولاً.");
    // A 401 on the refresh is final, so the refresh token goes from memory and from disk, while
    // the device id stays with the device.
    EXPECT_FALSE(cloud->session.secrets.refresh_token);
    EXPECT_FALSE(load_credentials(dir).refresh_token);
    EXPECT_EQ(load_credentials(dir).device_id, "dev-1");

    fake().clear_requests();
    // Without a refresh token the call is refused here, and the count below confirms that nothing
    // was sent.
    EXPECT_EQ(api_get(*cloud, "/api/desktop/v1/me").error().code, "not_logged_in");
    EXPECT_EQ(fake().count(), 0u);
}

// A lifetime that is absent, not a number or negative becomes 900 seconds. An answer without a
// text access token is refused as a whole, even if its other members are fine.
TEST_F(Service, TokenAnswers) {
    Session s;
    struct Case {
        const char* answer;
        bool ok;
        int64_t lifetime;
    } cases[] = {
        {R"({"access_token":"a"})", true, 900},
        {R"({"access_token":"a","expires_in":"60"})", true, 900},
        {R"({"access_token":"a","expires_in":-5})", true, 900},
        {R"({"access_token":"a","expires_in":60,"refresh_token":"r2","device_id":"d2"})", true, 60},
        {R"({"expires_in":60})", false, 0},
        {R"({"access_token":5})", false, 0},
        {"null", false, 0},
    };
    s.secrets.refresh_token = "r1";
    s.secrets.device_id = "d1";
    // The session is carried from case to case on purpose: the answers without a refresh token
    // must keep r1, the fourth brings r2 and d2, and the refused ones after it must not disturb
    // them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        auto r = parse_token_response(*cloud, s, json::parse(c.answer));
        ASSERT_EQ(r.ok(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.error().code, "bad_response");
            EXPECT_EQ(r.error().message, "رد الخادم لا يحتوي رمز الدخول");
            continue;
        }
        // The expiry is kept on the monotonic clock. An exact difference can be expected because
        // the test clock moves only when a test moves it.
        EXPECT_EQ(*s.access_expires - cloud->clock.mono(), std::chrono::seconds(c.lifetime));
    }
    EXPECT_EQ(s.secrets.refresh_token, "r2");
    EXPECT_EQ(s.secrets.device_id, "d2");
    // The new token was written out while the answer was parsed, with no separate save by the
    // caller.
    EXPECT_EQ(load_credentials(dir).refresh_token, "r2");
}

// Every rule that can be checked locally must be checked before a request is built, so a refusal
// costs no traffic.
TEST_F(Service, NothingLeavesBeforeTheChecks) {
    // Not signed in.
    EXPECT_EQ(api_get(*cloud, "/api/desktop/v1/tickets").error().code, "not_logged_in");
    signed_in();
    // The calls are stored as functions and run in the loop below, so each result is checked
    // against its own code and a failure is reported by its index.
    struct Case {
        std::function<Result<json>()> call;
        const char* code;
    } cases[] = {
        {[&] { return api_get(*cloud, "/api/desktop/v2/me"); }, "bad_path"},
        {[&] { return api_get(*cloud, "/api/desktop/v1/../admin"); }, "bad_path"},
        {[&] { return api_get(*cloud, "/api/desktop/v1/me?x=.."); }, "bad_path"},
        {[&] { return api_get(*cloud, "/api/desktop/v1/%2e%2e/admin"); }, "bad_path"},
        {[&] { return support_post(*cloud, "Feedback", json::object()); }, "bad_path"},
        {[&] { return support_post(*cloud, "assist", json::object()); }, "bad_path"},
        {[&] { return support_post(*cloud, "feedback", json{{"t", std::string(1048576, 'x')}}); }, "too_large"},
        {[&] { return ticket_post(*cloud, "read", "BRS-", json::object()); }, "bad_path"},
        {[&] { return ticket_post(*cloud, "read", "BRS-1234567890123", json::object()); }, "bad_path"},
        {[&] { return ticket_post(*cloud, "read", "brs-1", json::object()); }, "bad_path"},
        {[&] { return ticket_post(*cloud, "read", "BRS-1a", json::object()); }, "bad_path"},
        {[&] { return ticket_post(*cloud, "close", "BRS-1", json::object()); }, "bad_path"},
        {[&] { return ticket_post(*cloud, "reply", "BRS-1", json{{"t", std::string(32768, 'x')}}); }, "too_large"},
        {[&] { return analyze_json(*cloud, "PDF", json::object()); }, "bad_kind"},
        {[&] { return analyze_json(*cloud, "image", json{{"images", json::array()}}); }, "bad_files"},
        {[&] { return takeoff_job(*cloud, "status", "job-1", json::object()); }, "bad_path"},
        {[&] { return takeoff_job(*cloud, "cancel", std::string(65, 'j'), json::object()); }, "bad_request"},
        {[&] { return boq_read_job(*cloud, "start", "", json::object()); }, "bad_pdf"},
        {[&] { return device_remove(*cloud, "a/b"); }, "bad_request"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto r = cases[i].call();
        ASSERT_FALSE(r.ok()) << i;
        EXPECT_EQ(r.error().code, cases[i].code) << i;
        // Status 0 shows that the refusal was made on this side and did not come from an answer.
        EXPECT_EQ(r.error().status, 0) << i;
    }
    EXPECT_EQ(fake().count(), 0u) << "the fake counted every request: each refusal sent nothing";
}

TEST_F(Service, SupportTicketsLanguageAndReads) {
    signed_in();
    // An escaped body of exactly the limit is sent; the fake reports the bytes it received.
    std::string exact = R"({"t":")" + std::string(1048576 - 8, 'x') + R"("})";
    ASSERT_EQ(exact.size(), 1048576u);
    auto sent = support_post(*cloud, "feedback", json{{"t", std::string(1048576 - 8, 'x')}});
    ASSERT_TRUE(sent.ok()) << sent.error().code;
    EXPECT_EQ((*sent)["bytes"], 1048576);
    EXPECT_EQ(fake().requests().back()["content_type"], "application/json");

    auto assistant = support_post(*cloud, "assistant", json{{"q", "بند/1"}});
    ASSERT_TRUE(assistant.ok());
    // The raw body shows the escaping on the wire, and the next check shows that it is only a
    // matter of form: parsed again, it is the original text.
    EXPECT_EQ(fake().requests().back()["body"], R"({"q":"\u0628\u0646\u062f\/1"})");
    EXPECT_EQ((*assistant)["received"]["q"], "بند/1") << "the service reads it back as sent";

    auto ticket = ticket_post(*cloud, "read", "BRS-1", json::object());
    ASSERT_TRUE(ticket.ok()) << ticket.error().code;
    EXPECT_EQ(fake().requests().back()["path"], "/api/desktop/v1/tickets/BRS-1/read");
    auto list = api_get(*cloud, "/api/desktop/v1/tickets");
    ASSERT_TRUE(list.ok());
    EXPECT_EQ((*list)["tickets"][0]["id"], "BRS-1");

    // The language code is matched exactly. The upper-case form does not select English, and the
    // request still asks for Arabic.
    set_lang(*cloud, "EN");
    // The two reads differ in their query so that they have different signing strings and the
    // second need not wait.
    ASSERT_TRUE(api_get(*cloud, "/api/desktop/v1/me?l=1").ok());
    EXPECT_EQ(fake().requests().back()["accept_language"], "ar");
    set_lang(*cloud, "en");
    ASSERT_TRUE(api_get(*cloud, "/api/desktop/v1/me?l=2").ok());
    EXPECT_EQ(fake().requests().back()["accept_language"], "en");
}

TEST_F(Service, AuthStatusOutcomes) {
    // With no refresh token stored the answer is known at once, which the request count below
    // confirms.
    EXPECT_EQ(auth_status(*cloud), json({{"logged_in", false}}));
    EXPECT_EQ(fake().count(), 0u);

    signed_in();
    auto in = auth_status(*cloud);
    EXPECT_EQ(in["logged_in"], true);
    EXPECT_EQ(in["account"]["email"], "estimator@example.com");

    // The service down or failing: signed in, offline, with the stored account.
    for (json shape : {json{{"drop", true}}, json{{"status", 503}}}) {
        SCOPED_TRACE(shape.dump());
        // Twice: libcurl sends a request again by itself when a kept-alive connection dies before answering.
        fake().control("uninject");
        inject("/api/desktop/v1/me", shape, 2);
        auto off = auth_status(*cloud);
        EXPECT_EQ(off["logged_in"], true);
        EXPECT_EQ(off["offline"], true);
        EXPECT_EQ(off["account"]["email"], "estimator@example.com");
    }

    // Any other failure blocks with the record.
    fake().control("uninject");
    // A 403 on the account itself means that the service knows the device and refuses it. The
    // record goes under blocked, and the tokens stay so that a later attempt can succeed.
    inject("/api/desktop/v1/me", {{"status", 403}});
    auto blocked = auth_status(*cloud);
    EXPECT_EQ(blocked["logged_in"], true);
    EXPECT_EQ(blocked["blocked"]["code"], "forbidden");
    EXPECT_TRUE(cloud->session.secrets.refresh_token);

    // A refresh the service no longer grants: signed out with the message, not blocked behind "retry".
    clock.mono_s = 900;
    inject("/api/desktop/v1/token/refresh", {{"status", 403}, {"body", {{"error", {{"code", "invalid_grant"}, {"message", "رمز التجديد غير صالح."}}}}}});
    auto out = auth_status(*cloud);
    // The whole object is compared, which also proves that no blocked, offline or account member
    // is present.
    EXPECT_EQ(out, json({{"logged_in", false}, {"message", "رمز التجديد غير صالح."}}));
    EXPECT_FALSE(load_credentials(dir).refresh_token);
}

TEST_F(Service, AuthStatusAfterRefusedRefreshAndOfflineWithoutAccount) {
    signed_in();
    clock.mono_s = 900;
    // This refusal carries no body, so the message is the general one for a user who is not signed
    // in, unlike the service's own text in the previous test.
    inject("/api/desktop/v1/token/refresh", {{"status", 401}});
    EXPECT_EQ(auth_status(*cloud), json({{"logged_in", false}, {"message", "سجّل الدخول أولاً."}}));

    // Signed in but never fetched, and offline: the account is null.
    Secrets s;
    s.refresh_token = "rt";
    s.device_id = "dev-9";
    // Replacing the secrets gives a state that signed_in does not produce: a refresh token is
    // there, but no account was ever stored.
    cloud->session.secrets = s;
    cloud->origin = dead_origin();
    // The account member is present and null, so a reader of the status can tell an unknown
    // account from a missing field.
    EXPECT_EQ(auth_status(*cloud), json({{"logged_in", true}, {"offline", true}, {"account", nullptr}}));
}

TEST_F(Service, AnalysisCallsThroughTheService) {
    signed_in();
    // {"description":"..."} around the text is 18 bytes.
    std::string text(analysis_body_limit - 18, 'a');
    auto exact = analyze_json(*cloud, "dxf", json{{"description", text}});
    ASSERT_TRUE(exact.ok()) << exact.error().code;
    EXPECT_EQ((*exact)["bytes"], analysis_body_limit);
    EXPECT_EQ(fake().requests().back()["body_bytes"], analysis_body_limit);
    // The count is taken before the oversized call. That it has not moved afterwards shows the
    // request was refused here and not by the service.
    size_t before = fake().count();
    auto over = analyze_json(*cloud, "dxf", json{{"description", text + "a"}});
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().code, "too_large");
    EXPECT_EQ(fake().count(), before);

    auto boq = analyze_json(*cloud, "boq", json{{"rows", {{{"name", "خرسانة"}}}}});
    ASSERT_TRUE(boq.ok());
    EXPECT_EQ((*boq)["kind"], "boq");

    json pdf = {{"pdf_file", {{"data", "JVBERi0xLjcK"}}}, {"dry_run", true}};
    auto started = takeoff_job(*cloud, "start", "", pdf);
    ASSERT_TRUE(started.ok()) << started.error().code;
    std::string id = (*started)["job_id"];
    EXPECT_EQ((*started)["dry_run"], true) << "the page's options pass through";
    auto polled = api_get(*cloud, "/api/desktop/v1/analyze/takeoff/" + id);
    ASSERT_TRUE(polled.ok());
    // The member passed here must not reach the service; the recorded body below is the empty
    // object.
    auto retried = takeoff_job(*cloud, "retry", id, json{{"ignored", true}});
    ASSERT_TRUE(retried.ok()) << retried.error().code;
    EXPECT_EQ(fake().requests().back()["body"], "{}");
    EXPECT_EQ(takeoff_job(*cloud, "cancel", id, json::object())->at("status"), "cancelled");

    auto read = boq_read_job(*cloud, "start", "", pdf);
    ASSERT_TRUE(read.ok());
    std::string read_id = (*read)["job_id"];
    ASSERT_TRUE(boq_read_job(*cloud, "cancel", read_id, json::object()).ok());
    EXPECT_EQ(fake().requests().back()["path"], "/api/desktop/v1/boq/read/" + read_id + "/cancel");

    // A failure of the service comes back as its record.
    inject("/api/desktop/v1/analyze/pdf", {{"status", 422}});
    auto nothing = analyze_json(*cloud, "pdf", json{{"images", {"i"}}});
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error().code, "nothing_found");
    EXPECT_EQ(nothing.error().status, 422);
}

// A session is shared by all calls, so they are run in turn. Two at once could both see an
// expiring token and both try to refresh it.
TEST_F(Service, CallsRunOneAtATime) {
    signed_in();
    // A slow answer holds the session: a second call waits for it rather than overtaking it. The order
    // is the one the service saw: the second request arrives only after the first one's answer began.
    inject("/api/desktop/v1/me", {{"delayMs", 600}, {"status", 200}, {"body", {{"slow", true}}}});
    // The optional lets the variable exist before the result does; the thread fills it in.
    std::optional<Result<json>> slow_answer;
    std::thread slow([&] { slow_answer.emplace(api_get(*cloud, "/api/desktop/v1/me")); });
    // The second call may start only after the first has reached the fake. Otherwise the new
    // thread might not have run yet, and the second call could go first with nothing wrong in the
    // client.
    fake().wait_arrived("/api/desktop/v1/me");
    auto quick = api_get(*cloud, "/api/desktop/v1/tickets");
    // The join must come before slow_answer is read, since it guarantees that the thread has
    // finished writing it.
    slow.join();
    ASSERT_TRUE(slow_answer && slow_answer->ok() && (**slow_answer)["slow"] == true);
    ASSERT_TRUE(quick.ok());
    EXPECT_EQ(seen(), (std::vector<std::string>{"GET /api/desktop/v1/me", "GET /api/desktop/v1/tickets"}));
    auto log = fake().requests();
    ASSERT_EQ(log.size(), 2u);
    // A time of zero would make the comparison below pass without proving anything, so the answer
    // time is checked first.
    EXPECT_GT(log[0]["answered"].get<int>(), 0);
    // Arrival order alone is not enough, since overlapping calls could also arrive in this order.
    // The second must arrive after the first was answered.
    EXPECT_GT(log[1]["arrived"].get<int>(), log[0]["answered"].get<int>()) << "the second call overtook the first";
}
