// Browser sign-in with the loopback listener, devices, resume and logout, against the fake service.
#include <gtest/gtest.h>

#include <future>

#include "cloud/callback_server.hpp"
#include "cloud/devices.hpp"
#include "cloud/form.hpp"
#include "cloud/service_calls.hpp"
#include "cloud/tokens.hpp"
#include "tests/cloud_session.hpp"

using namespace brs;
using namespace brs::cloud;
using namespace brs::testing;
using json = nlohmann::json;

namespace {

std::vector<std::string> query_names(const std::string& url) {
    std::vector<std::string> names;
    auto q = url.substr(url.find('?') + 1);
    size_t i = 0;
    // The bound includes q.size(), so a trailing '&' shows up as an empty name: "a=1&" gives "a"
    // and then "".
    while (i <= q.size()) {
        auto amp = q.find('&', i);
        auto pair = q.substr(i, amp == std::string::npos ? std::string::npos : amp - i);
        // A pair without '=' counts as a name in full, because substr takes the npos as "to the
        // end".
        names.push_back(pair.substr(0, pair.find('=')));
        if (amp == std::string::npos) break;
        i = amp + 1;
    }
    return names;
}

std::string query_value(const std::string& url, const std::string& name) {
    auto params = parse_target_query(url.substr(url.find("/", url.find("//") + 2)));
    return params && params->count(name) ? params->at(name) : std::string();
}

// The latest request to that path.
json request_to(FakeService& fake, const std::string& path) {
    // Stays null when nothing matches, and reading a string out of a null value throws; each later
    // match replaces the earlier one.
    json found;
    for (auto& r : fake.requests())
        if (r["path"] == path) found = r;
    return found;
}

// A raw client of the loopback listener: sends bytes, reads the whole answer.
std::string exchange(int port, const std::string& bytes, bool keep_silent = false) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // The literal returned here is an answer in its own right: a test compares against it to see
    // that the port has been closed.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return "connect failed";
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole test program.
    if (!keep_silent) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    // Caps each read at 10 s, so a listener that neither answers nor closes cannot hang the test.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    // Reads until the peer closes (0) or an error or timeout (negative). The end of the answer is
    // recognised by the close alone; Content-Length is not looked at here.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return answer;
}

class SignIn : public CloudFixture {};

// The listener on its own, fed by raw connections.
struct Listening {
    int port = 0;
    // Shared with the task below, so the flag stays alive for as long as either side holds it.
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    // A future from std::async blocks in its destructor until the task ends, so a Listening that
    // goes out of scope unanswered waits for callback_server to return.
    std::future<Result<CallbackResult>> result;

    // The default is the state that the raw requests in the tests carry; a request with another
    // one has to be refused.
    explicit Listening(const std::string& state = "st4te") {
        auto l = LoopbackListener::open();
        EXPECT_TRUE(l.ok());
        // Read before the listener is moved into the task, since the tests need the port to
        // connect.
        port = l->port();
        // The lambda is not mutable, so its captures are const; going through a shared_ptr still
        // lets it move the listener out of the pointee.
        auto shared = std::make_shared<LoopbackListener>(std::move(*l));
        // The explicit async policy starts the wait at once. A deferred task would run only inside
        // get(), and an exchange made before that would get no answer.
        result = std::async(std::launch::async, [shared, c = cancel, state] {
            return callback_server(std::move(*shared), c, state, ListenOptions{std::chrono::seconds(20)});
        });
    }
};

}  // namespace

TEST_F(SignIn, ServicePageEndToEnd) {
    Browser browser(fake());
    // The helper joins the browser thread before it returns, so the browser's fields can be read
    // below without a lock.
    auto account = sign_in_with_browser(browser);
    ASSERT_TRUE(account.ok()) << account.error().code << " " << account.error().message;
    EXPECT_EQ((*account)["email"], "estimator@example.com");

    // The authorization URL: the Part's parameters in its order, the listener's redirect URI.
    EXPECT_TRUE(browser.authorize_url.starts_with(fake().origin() + "/desktop/authorize?"));
    EXPECT_EQ(query_names(browser.authorize_url),
              (std::vector<std::string>{"response_type", "client_id", "redirect_uri", "code_challenge",
                                        "code_challenge_method", "state", "install_id"}));
    // Kept for the check on the token request: the exchange has to repeat the redirect URI of the
    // authorization request.
    std::string redirect = query_value(browser.authorize_url, "redirect_uri");
    EXPECT_TRUE(redirect.starts_with("http://127.0.0.1:") && redirect.ends_with("/callback")) << redirect;
    EXPECT_EQ(query_value(browser.authorize_url, "state").size(), 22u);
    EXPECT_EQ(query_value(browser.authorize_url, "code_challenge").size(), 43u);
    EXPECT_EQ(browser.listener_status, 200);
    EXPECT_NE(browser.listener_page.find(success_text), std::string::npos);

    // The exchange: plain JSON in the Part's member order, device "new", the same redirect URI.
    auto token = request_to(fake(), "/api/desktop/v1/token");
    // Stops here if no exchange was made, before the lookups below try to read strings out of a
    // null value.
    ASSERT_TRUE(token.is_object());
    EXPECT_EQ(token["device_id"], "new");
    EXPECT_EQ(token["content_type"], "application/json");
    // ordered_json keeps the members as they stood in the text. Plain json sorts its keys, which
    // would put app_version first and hide the order that was sent.
    auto body = nlohmann::ordered_json::parse(token["body"].get<std::string>());
    std::vector<std::string> members;
    for (auto& [k, v] : body.items()) members.push_back(k);
    EXPECT_EQ(members, (std::vector<std::string>{"grant_type", "code", "code_verifier", "redirect_uri", "client_id",
                                                 "device_name", "device_public_key", "fingerprint", "install_id",
                                                 "platform", "app_version"}));
    EXPECT_EQ(body["grant_type"], "authorization_code");
    EXPECT_EQ(body["redirect_uri"], redirect);
    EXPECT_EQ(body["install_id"], query_value(browser.authorize_url, "install_id"));
    EXPECT_EQ(body["app_version"], "0.15.224");
    // dump() writes no whitespace, so a body such as {"a": 1} would come back as {"a":1} and fail
    // the comparison.
    EXPECT_EQ(token["body"].get<std::string>(), body.dump()) << "plain compact JSON";

    // Stored: the tokens and the account, in the protected file too.
    auto stored = load_credentials(dir);
    // The exchange went out as device "new"; the id in the answer replaces it and is what later
    // requests carry.
    EXPECT_EQ(stored.device_id, "dev-1");
    EXPECT_TRUE(stored.refresh_token);
    EXPECT_EQ((*stored.last_account)["email"], "estimator@example.com");
    // The first half matters: two unset times would also compare equal.
    EXPECT_TRUE(stored.last_ok && stored.last_ok == stored.last_seen);

    // The account fetch carried the headers in the Part's order and no content type.
    auto me = request_to(fake(), "/api/desktop/v1/me");
    std::vector<std::string> ours;
    for (auto& h : me["header_order"]) {
        std::string n = h;
        // Only these names are collected, so headers added by the HTTP library do not disturb the
        // order check. Content-Type is on the list though it is not expected, so that sending it
        // makes the comparison fail.
        for (auto want : {"X-Device-Id", "X-Timestamp", "X-Signature", "X-App-Version", "Accept-Language",
                          "Authorization", "Content-Type"})
            if (strcasecmp(n.c_str(), want) == 0) ours.push_back(want);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"X-Device-Id", "X-Timestamp", "X-Signature", "X-App-Version",
                                              "Accept-Language", "Authorization"}));
    EXPECT_EQ(me["signature"].get<std::string>().size(), 88u);
    EXPECT_EQ(me["device_id"], "dev-1");
    EXPECT_EQ(me["accept_language"], "ar");
    EXPECT_EQ(me["body_bytes"], 0);
    EXPECT_TRUE(me["authorization"].get<std::string>().starts_with("Bearer at-"));
}

TEST_F(SignIn, GoogleSendsScopeAndPrompt) {
    Browser browser(fake());
    auto account = sign_in_with_browser(browser, SignInPage::Google);
    ASSERT_TRUE(account.ok()) << account.error().code;
    EXPECT_TRUE(browser.authorize_url.starts_with(fake().origin() + "/o/oauth2/v2/auth?"));
    // Compared with the service page, scope and prompt come in and install_id is left out.
    EXPECT_EQ(query_names(browser.authorize_url),
              (std::vector<std::string>{"response_type", "client_id", "redirect_uri", "scope", "code_challenge",
                                        "code_challenge_method", "state", "prompt"}));
    // Searched in the raw URL, because the '+' between the scopes is itself part of what is
    // checked.
    EXPECT_NE(browser.authorize_url.find("scope=openid+email+profile"), std::string::npos);
    EXPECT_EQ(query_value(browser.authorize_url, "client_id"), "fake-google-client");
    auto body = json::parse(request_to(fake(), "/api/desktop/v1/token")["body"].get<std::string>());
    EXPECT_EQ(body["grant_type"], "google_authorization_code");
    // The Google client id goes to the authorization page only; the exchange with the service
    // names the program's own client id.
    EXPECT_EQ(body["client_id"], "brisotane-desktop");
}

TEST_F(SignIn, WrongStateAndRefusalGetTheFailurePage) {
    struct Case {
        const char* mode;
        const char* code;
        const char* message;
    } cases[] = {
        {"wrong_state", "state_mismatch", "رد الدخول لا يطابق الطلب. حاول مرة أخرى."},
        {"deny", "denied", "لم تتم الموافقة على ربط البرنامج بالحساب."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fake().config({{"authorizeMode", c.mode}});
        // Empties the log each round, so the exact list compared below holds this round's requests
        // only.
        fake().clear_requests();
        Browser browser(fake());
        auto r = sign_in_with_browser(browser);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.message);
        // A refused sign-in is still answered with 200; only the text tells the two pages apart.
        EXPECT_EQ(browser.listener_status, 200);
        EXPECT_NE(browser.listener_page.find(failure_text), std::string::npos) << "never the success page";
        EXPECT_EQ(browser.listener_page.find(success_text), std::string::npos);
        // Cutting the origin off the URL leaves path and query, as the fake logs them here. The
        // list must hold this one request: a token exchange would add a second entry. The callback
        // goes to the listener, so it is not in the fake's log.
        EXPECT_EQ(seen(), std::vector<std::string>{"GET " + browser.authorize_url.substr(fake().origin().size())})
            << "no token exchange";
        EXPECT_FALSE(cloud->session.secrets.refresh_token);
    }
}

TEST_F(SignIn, SilentConnectionDoesNotHoldUpTheCallback) {
    Browser browser(fake());
    std::thread silent;
    // Runs on the browser's thread, after the redirect is known and before the callback is loaded,
    // which is the one moment when the silent connection can get in first.
    browser.before_callback = [&](const std::string& location) {
        // stoi stops at the first character that is not a digit: "54321/callback?code=..." gives
        // 54321.
        int port = std::stoi(location.substr(std::string("http://127.0.0.1:").size()));
        silent = std::thread([port] { exchange(port, "", true); });
        // Gives the silent connection a head start. If the callback arrived first, the test would
        // pass without showing anything.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    auto start = std::chrono::steady_clock::now();
    auto r = sign_in_with_browser(browser);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.ok()) << r.error().code;
    // A listener that served connections one at a time would have waited out the silent one's 5 s.
    EXPECT_LT(took, std::chrono::milliseconds(4500));
    // This ends even if the listener leaves the connection open, since exchange gives up after its
    // 10 s receive timeout.
    silent.join();
}

TEST_F(SignIn, CancelEndsTheWaitAndDoesNotOutliveIt) {
    cancel_sign_in(*cloud);  // with nothing running: no effect on the next sign-in
    host.opener = [](const std::string&) { return Result<void>{}; };  // a browser that never comes back
    std::atomic<std::chrono::steady_clock::time_point::rep> cancelled_at{0};
    std::thread canceller([&] {
        // Leaves time for sign_in to reach its wait, so that the flag is raised during it and not
        // before.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // Stamped before the call, so the measured delay includes the cancelling itself.
        cancelled_at = std::chrono::steady_clock::now().time_since_epoch().count();
        cancel_sign_in(*cloud);
    });
    auto r = sign_in(*cloud, host, SignInPage::Service);
    auto ended = std::chrono::steady_clock::now().time_since_epoch().count();
    canceller.join();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "cancelled");
    EXPECT_EQ(r.error().message, "أُلغي تسجيل الدخول.");
    EXPECT_GT(cancelled_at.load(), 0);
    // The listener looks at the flag every 100 ms; the margin is for a loaded machine.
    auto late = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(ended - cancelled_at.load()));
    EXPECT_LT(late, std::chrono::milliseconds(1000)) << late.count() << " ms";

    fake().clear_requests();
    // sign_in_with_browser installs its own opener, which replaces the one above that did nothing.
    Browser browser(fake());
    auto again = sign_in_with_browser(browser);
    EXPECT_TRUE(again.ok()) << "a new sign-in clears the cancellation: " << again.error().code << " "
                            << again.error().message;
}

TEST(Listener, AnswersOtherRequestsWith404AndKeepsWaiting) {
    Listening l;
    std::string favicon = exchange(l.port, "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(favicon, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // 22 is the length of the status line "HTTP/1.1 404 Not Found".
    EXPECT_EQ(exchange(l.port, "GET / HTTP/1.1\r\n\r\n").substr(0, 22), "HTTP/1.1 404 Not Found");
    // A zero wait only polls the future; timeout means that the task is still running after two
    // foreign requests.
    EXPECT_EQ(l.result.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "still waiting";

    // POST is accepted as well as GET. The %2B is an encoded plus sign, so the code has to come
    // out as "c+1", decoded exactly once.
    std::string page = exchange(l.port, "POST /callback?code=c%2B1&state=st4te HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    auto r = l.result.get();
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->code, "c+1");
    EXPECT_EQ(r->state, "st4te");
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "));
    auto head_end = page.find("\r\n\r\n");
    // Skips the 16 characters of "Content-Length: "; stoul then stops at the line end.
    auto length = std::stoul(page.substr(page.find("Content-Length: ") + 16));
    // The 4 is the blank line between head and body. size() counts bytes, so with Arabic text in
    // UTF-8 a length given in characters would be too small and fail here.
    EXPECT_EQ(page.size() - head_end - 4, length);
    EXPECT_NE(page.find("Connection: close\r\n\r\n<!doctype html><html lang=\"ar\" dir=\"rtl\">"), std::string::npos);
    EXPECT_NE(page.find("<title>بريسوتان</title>"), std::string::npos);
    EXPECT_NE(page.find("<h2>بريسوتان للشركات</h2>"), std::string::npos);
    EXPECT_NE(page.find(success_text), std::string::npos);
    EXPECT_EQ(exchange(l.port, "GET /callback HTTP/1.1\r\n\r\n"), "connect failed") << "closed when it ends";
}

TEST(Listener, IncompleteAndOversizedCallbacks) {
    // The rows fix which outcome wins. A missing code or state is bad_callback, while a state that
    // is present but different is state_mismatch. An error parameter means denied even when it is
    // empty and a good code and state stand beside it. In the last row the '?' sits at offset 13 +
    // 8200 = 8213, and the request still ends the wait instead of getting a 404.
    struct Case {
        std::string request;
        const char* code;
    } cases[] = {
        {"GET /callback?code=abc HTTP/1.1\r\n\r\n", "bad_callback"},
        {"GET /callback?state=st4te HTTP/1.1\r\n\r\n", "bad_callback"},
        {"GET /callback?error=access_denied&state=st4te HTTP/1.1\r\n\r\n", "denied"},
        {"GET /callback?error=&code=a&state=st4te HTTP/1.1\r\n\r\n", "denied"},
        {"GET /callback?code=a&state=other HTTP/1.1\r\n\r\n", "state_mismatch"},
        // The query starts beyond the 8,192 bytes that are read.
        {"GET /callback" + std::string(8200, 'x') + "?code=a&state=st4te HTTP/1.1\r\n\r\n", "bad_callback"},
    };
    for (const auto& c : cases) {
        // Trimmed because one of the requests is over 8,000 bytes long.
        SCOPED_TRACE(c.request.substr(0, 60));
        // Each case needs its own listener, since any of these callbacks ends the wait.
        Listening l;
        std::string page = exchange(l.port, c.request);
        auto r = l.result.get();
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_NE(page.find(failure_text), std::string::npos);
    }
    // A request line that arrives in pieces is read to its end.
    Listening l;
    // Written out by hand because exchange sends all its bytes in one call. The cut falls inside
    // the name "code", so a listener that parsed the first piece alone would find neither
    // parameter.
    std::thread slow([&] {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(l.port));
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::send(fd, "GET /callback?co", 16, MSG_NOSIGNAL);
        // Long enough for the first piece to be read on its own; sent back to back, the two could
        // arrive as one.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ::send(fd, "de=a&state=st4te HTTP/1.1\r\n\r\n", 29, MSG_NOSIGNAL);
        char buf[512];
        // Drains the answer until the listener closes, so that this side does not close while the
        // page is still being written.
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
        ::close(fd);
    });
    auto r = l.result.get();
    slow.join();
    ASSERT_TRUE(r.ok()) << r.error().code;
    EXPECT_EQ(r->code, "a");
}

TEST_F(SignIn, DeviceLimitManageRemoveAndResume) {
    fake().config({{"maxDevices", 1}});
    // Takes the only slot, so the sign-in below is over the limit.
    fake().control("add-device", {{"public_key", std::string(43, 'A') + "="}, {"name", "الحاسوب القديم"}});
    Browser browser(fake());
    auto r = sign_in_with_browser(browser);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "device_limit_manage");
    EXPECT_EQ(r.error().message, "بلغ حسابك الحد الأقصى للأجهزة.");
    EXPECT_EQ(r.error().status, 403);
    EXPECT_EQ(r.error().details, json({{"max", 1}}));
    auto shown = serialize_command_error(r.error());
    EXPECT_EQ(shown.dump().find("mt-"), std::string::npos) << "the manage token stays native";
    // Absent from the serialized error but kept in the session, where listing, removing and
    // resuming find it.
    EXPECT_TRUE(cloud->session.manage_token);

    auto list = devices_list(*cloud);
    ASSERT_TRUE(list.ok()) << list.error().code;
    ASSERT_EQ((*list)["devices"].size(), 1u);
    std::string old_id = (*list)["devices"][0]["id"];
    auto listed = request_to(fake(), "/api/desktop/v1/devices");
    // The refused sign-in gave this installation no device id, so it still presents itself as
    // "new".
    EXPECT_EQ(listed["device_id"], "new");
    EXPECT_TRUE(listed["content_type"].is_null()) << "no content type without a body";

    size_t before = fake().count();
    // The id becomes part of the request path, where a slash would change the route. The last
    // value is an Arabic-Indic digit, which a check that accepts any Unicode digit would let
    // through.
    for (std::string bad : {"", "a/b", "a b", "\u0661"}) {
        auto refused = device_remove(*cloud, bad);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, "bad_request");
        EXPECT_EQ(refused.error().message, "معرّف جهاز غير صالح");
    }
    EXPECT_EQ(fake().count(), before) << "refused ids send nothing";
    auto removed = device_remove(*cloud, old_id);
    ASSERT_TRUE(removed.ok()) << removed.error().code;
    EXPECT_EQ((*removed)["revoked"], old_id);
    EXPECT_EQ(request_to(fake(), "/api/desktop/v1/devices/" + old_id + "/revoke")["body"], "{}");

    // Finishes the sign-in without a browser, now that the removal has freed the slot.
    auto resumed = auth_resume(*cloud);
    ASSERT_TRUE(resumed.ok()) << resumed.error().code << " " << resumed.error().message;
    EXPECT_EQ((*resumed)["email"], "estimator@example.com");
    // request_to returns the latest match, so this is the resume's exchange and not the refused
    // one from the sign-in.
    auto body = json::parse(request_to(fake(), "/api/desktop/v1/token")["body"].get<std::string>());
    EXPECT_EQ(body["grant_type"], "device_manage");
    EXPECT_FALSE(cloud->session.manage_token) << "spent by the resume";
    EXPECT_TRUE(load_credentials(dir).refresh_token);

    // With the token spent, the call must fail on its own; the unchanged count shows that the
    // service was not asked.
    before = fake().count();
    auto after = devices_list(*cloud);
    ASSERT_FALSE(after.ok());
    EXPECT_EQ(after.error().code, "manage_expired");
    EXPECT_EQ(after.error().message, "انتهت مهلة إدارة الأجهزة. سجّل الدخول من جديد.");
    EXPECT_EQ(fake().count(), before);
}

TEST_F(SignIn, DeviceLimitWithoutTokenAndSpentTokens) {
    // Without a manage token the code stays `device_limit` and there is nothing to manage with.
    fake().inject({{"path", "/api/desktop/v1/token"}, {"status", 403},
                   {"body", {{"error", {{"code", "device_limit"}, {"message", "الحد"}}}}}});
    Browser b1(fake());
    auto r = sign_in_with_browser(b1);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "device_limit");
    size_t before = fake().count();
    EXPECT_EQ(devices_list(*cloud).error().code, "manage_expired");
    EXPECT_EQ(fake().count(), before);

    // A resume that fails on the network has still spent the token.
    fake().config({{"maxDevices", 0}});
    // With a limit of 0 the sign-in is over the limit without any other device being registered.
    Browser b2(fake());
    ASSERT_EQ(sign_in_with_browser(b2).error().code, "device_limit_manage");
    std::string origin = cloud->origin;
    // Nothing listens on that port, so the request fails to connect before the service can judge
    // the token.
    cloud->origin = dead_origin();
    EXPECT_EQ(auth_resume(*cloud).error().code, "offline");
    cloud->origin = origin;
    before = fake().count();
    // The origin works again here, so the refusal comes from the missing token and not from the
    // network.
    EXPECT_EQ(auth_resume(*cloud).error().code, "manage_expired");
    EXPECT_EQ(fake().count(), before);

    // A management request answered 401 forgets the token.
    Browser b3(fake());
    // The resume above used up the earlier token; this sign-in leaves a new one for the 401 to
    // clear.
    ASSERT_EQ(sign_in_with_browser(b3).error().code, "device_limit_manage");
    fake().inject({{"path", "/api/desktop/v1/devices"}, {"status", 401}});
    EXPECT_EQ(devices_list(*cloud).error().code, "session_expired");
    EXPECT_FALSE(cloud->session.manage_token);
}

TEST_F(SignIn, LogoutOfflineThenSignedOutWithTheSameKeyNextTime) {
    Browser b1(fake());
    ASSERT_TRUE(sign_in_with_browser(b1).ok());
    auto first = json::parse(request_to(fake(), "/api/desktop/v1/token")["body"].get<std::string>());
    auto sk = load_credentials(dir).device_sk;

    std::string origin = cloud->origin;
    // Logout must clear the local sign-in even when the service cannot be reached.
    cloud->origin = dead_origin();
    auth_logout(*cloud);
    auto stored = load_credentials(dir);
    EXPECT_FALSE(stored.refresh_token);
    EXPECT_FALSE(stored.last_account);
    EXPECT_FALSE(stored.last_ok);
    EXPECT_FALSE(stored.last_seen);
    // The device key and id outlive the logout, unlike the tokens and the account; the second
    // sign-in below relies on both.
    EXPECT_EQ(stored.device_sk, sk);
    EXPECT_EQ(stored.device_id, "dev-1");
    cloud->origin = origin;

    fake().clear_requests();
    // With no refresh token stored, the status is answered locally, as the empty log shows.
    EXPECT_EQ(auth_status(*cloud), json({{"logged_in", false}}));
    EXPECT_EQ(fake().count(), 0u);

    Browser b2(fake());
    ASSERT_TRUE(sign_in_with_browser(b2).ok());
    auto second = json::parse(request_to(fake(), "/api/desktop/v1/token")["body"].get<std::string>());
    // The public key belongs to the kept secret key, so an equal value shows that no new pair was
    // made.
    EXPECT_EQ(second["device_public_key"], first["device_public_key"]);
    EXPECT_EQ(load_credentials(dir).device_id, "dev-1") << "the service knows it as the same device";

    // Online, the service is told.
    fake().clear_requests();
    auth_logout(*cloud);
    // An exact list: logging out makes this one call and no other.
    EXPECT_EQ(seen(), std::vector<std::string>{"POST /api/desktop/v1/logout"});
    EXPECT_EQ(request_to(fake(), "/api/desktop/v1/logout")["body"], "{}");
}

TEST_F(SignIn, NoSignInPageOverPlainHttpToAnotherHost) {
    std::vector<std::string> opened;
    // Records the URL instead of opening it, so the empty list at the end proves that both
    // attempts stopped before the browser.
    host.opener = [&](const std::string& url) {
        opened.push_back(url);
        return Result<void>{};
    };
    cloud->origin = "http://service.example";
    EXPECT_EQ(sign_in(*cloud, host, SignInPage::Service).error().code, "internal");
    // Restored so that the Google address is the only unacceptable one in the second attempt.
    cloud->origin = fake().origin();
    cloud->google_auth_url = "http://accounts.example/o/oauth2/v2/auth";
    EXPECT_EQ(sign_in(*cloud, host, SignInPage::Google).error().code, "internal");
    EXPECT_TRUE(opened.empty()) << "no browser was opened";
    EXPECT_TRUE(url_origin_allowed("https://accounts.google.com/o/oauth2/v2/auth"));
    // Everything before the '@' is user information, so the host here is evil.example; a check
    // that compared only the start of the URL would take it for loopback.
    EXPECT_FALSE(url_origin_allowed("http://127.0.0.1:80@evil.example/o"));
}
