// Device identity, credentials, encodings and the request checks that never reach the network.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cloud/analysis.hpp"
#include "cloud/body.hpp"
#include "cloud/devices.hpp"
#include "cloud/encoding.hpp"
#include "cloud/form.hpp"
#include "cloud/identity.hpp"
#include "cloud/secrets.hpp"
#include "cloud/service_calls.hpp"
#include "cloud/signed_request.hpp"
#include "cloud/tokens.hpp"
#include "platform/fsx.hpp"
#include "platform/protect.hpp"

namespace fs = std::filesystem;
using namespace brs;
using namespace brs::cloud;
using json = nlohmann::json;

namespace {

// Each test gets a directory of its own, emptied before and after it, so an install id or
// credentials file left by one test cannot decide the outcome of another.
class CloudDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The system temp directory is shared, so the name needs both parts: the process id keeps
        // two runs of the binary apart, and the test name keeps the tests of one run apart.
        dir = fs::temp_directory_path() / ("brs-cloud-id-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that died before TearDown may have left files under
        // this very name. remove_all accepts a path that does not exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The key path has to point into the test directory before the first save or load of
        // credentials, and it is set again for each test because TearDown deletes the previous
        // directory.
        platform::set_user_key_path(dir / "user.key");
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode stores the bytes exactly as given, which the cases with line ends and invalid
    // text rely on. The stream is a temporary, so the file is flushed and closed when the
    // statement ends.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
    // The value is taken without asking whether the read succeeded, so call this only for a file
    // that the test expects to exist.
    std::string read(const std::string& name) { return platform::read_file(dir / name).release_value(); }
    fs::path dir;
};

}  // namespace

// The table puts the lower length limit between the refused 15 characters and the accepted 16
// dashes. White space around a stored id does not count against it, but a single character outside
// the alphabet, ASCII or not, causes a replacement.
TEST_F(CloudDir, InstallIdIsKeptWhenValidAndReplacedOtherwise) {
    struct Case {
        const char* stored;  // nullptr: no file
        bool kept;
        const char* returned;
    } cases[] = {
        {nullptr, false, nullptr},
        {"abc", false, nullptr},
        {"----------------", true, "----------------"},
        {"abcdefghijklmnop_9-\n", true, "abcdefghijklmnop_9-"},
        {"  abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnop  ", true,
         "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnop"},
        {"abcdefghijklmno", false, nullptr},     // 15 characters
        {"abcdefghijklmnop!", false, nullptr},   // a character outside the alphabet
        {"abcdefgh\xd8\xa8ijklmnop", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        // The previous case left an id behind. Without this removal the case with no stored file
        // would find a valid one and return it.
        fs::remove(dir / "install-id");
        if (c.stored) write("install-id", c.stored);
        std::string id = load_install_id(dir);
        if (c.kept) {
            EXPECT_EQ(id, c.returned);
            // The file is compared with the stored text, not with the returned id: in the case
            // ending in a line feed the caller gets the trimmed id while the file keeps its line
            // feed.
            EXPECT_EQ(read("install-id"), c.stored) << "a valid id is not rewritten";
        } else {
            EXPECT_EQ(id.size(), 24u);
            EXPECT_TRUE(valid_install_id(id));
            // None of the three characters that set plain base64 apart from the URL form without
            // padding may occur in a new id.
            EXPECT_EQ(id.find_first_of("+/="), std::string::npos);
            // The file holds the bare id, with no line end added.
            EXPECT_EQ(read("install-id"), id);
            EXPECT_EQ(load_install_id(dir), id) << "the new id is the one read next time";
        }
    }
}

// A missing key is created and stored in the given Secrets as well as on disk. A key that is
// present but damaged is an error, since a silent replacement would give the device a different
// public key.
TEST_F(CloudDir, DeviceKeyIsCreatedOnceAndNeverReplacedWhenDamaged) {
    Secrets s;
    auto made = device_signing_key(dir, s);
    ASSERT_TRUE(made.ok());
    ASSERT_TRUE(s.device_sk);
    // 32 bytes make ten full groups of three and a rest of two, so eleven groups of four
    // characters: 44 with the padding. The public key below has the same size for the same reason.
    EXPECT_EQ(s.device_sk->size(), 44u);
    EXPECT_EQ(load_credentials(dir).device_sk, s.device_sk) << "a new key is saved at once";
    auto pk = base64_encode(made->public_key());
    EXPECT_EQ(pk.size(), 44u);
    // Now s already holds the seed, so this call must derive the key pair from it rather than make
    // another; the equal public keys show that.
    auto again = device_signing_key(dir, s);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(base64_encode(again->public_key()), pk);

    // The first two values are proper base64 of 31 and 33 bytes, one off the required 32 on either
    // side. The third is not base64, and the last has the right 44 characters but ends in one
    // outside the alphabet.
    for (std::string damaged : {base64_encode(std::string(31, 'k')), base64_encode(std::string(33, 'k')),
                                std::string("not base64 at all!!"), std::string(43, 'A') + "*"}) {
        SCOPED_TRACE(damaged);
        Secrets d;
        d.device_sk = damaged;
        auto r = device_signing_key(dir, d);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, "internal");
        EXPECT_EQ(r.error().message, "مفتاح الجهاز تالف");
        EXPECT_EQ(d.device_sk, damaged) << "the damaged value stays";
    }
}

// A published vector checks that the stored value is used as the Ed25519 seed itself. A round trip
// through our own code would also pass with some private derivation in between.
TEST_F(CloudDir, KnownSeedGivesTheRfc8032Key) {
    // RFC 8032, test 1.
    std::string seed;
    // Two hex digits are read per step, so 64 digits become 32 bytes: the first pair, 9d, is
    // parsed in base 16 as 157 and narrowed to one char.
    for (const char* h = "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"; *h; h += 2)
        seed += static_cast<char>(std::stoi(std::string(h, 2), nullptr, 16));
    Secrets s;
    s.device_sk = base64_encode(seed);
    auto key = device_signing_key(dir, s);
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(hex_lower(key->public_key()), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    // Ed25519 signatures are deterministic, so a fixed value can be expected. Only the first 32
    // hex digits are compared, which is 16 of the 64 signature bytes.
    EXPECT_EQ(hex_lower(key->sign("")).substr(0, 32), "e5564300c360ac729086e2cc806e828a");
    EXPECT_FALSE(fs::exists(dir / "auth.dpapi")) << "an existing key is not saved again";
}

TEST_F(CloudDir, CredentialsAreSixMembersInOrderAndRoundTrip) {
    // The exact text is compared, so both the order of the members and the writing of absent
    // values as null, rather than leaving them out, are fixed here.
    EXPECT_EQ(secrets_to_json(Secrets{}),
              R"({"device_sk":null,"device_id":null,"refresh_token":null,"last_account":null,"last_ok":null,"last_seen":null})");
    Secrets s;
    s.device_sk = base64_encode(std::string(32, 's'));
    s.device_id = "dev-1";
    s.refresh_token = "rt-secret";
    s.last_account = json{{"name", "مهندس"}};
    s.last_ok = 1767000000;
    s.last_seen = 1767000000;
    ASSERT_TRUE(save_credentials(dir, s).ok());
    // No temporary file may remain beside the finished one after a successful save.
    EXPECT_FALSE(fs::exists(dir / "auth.tmp"));
    EXPECT_EQ(read("auth.dpapi").find("rt-secret"), std::string::npos) << "never in the clear";
    auto back = load_credentials(dir);
    // Comparing the JSON text covers all six members at once, including the nested account with
    // its Arabic name.
    EXPECT_EQ(secrets_to_json(back), secrets_to_json(s));

    // The refused inputs are an array at the top level, a number where text belongs, a negative
    // time and JSON that is cut off. One bad member refuses the whole record instead of being
    // dropped from it.
    for (const char* bad : {"[]", R"({"device_sk":5})", R"({"last_ok":-1})", "{"}) {
        EXPECT_FALSE(secrets_from_json(bad)) << bad;
    }
    // A missing member is no error, unlike one of the wrong type, so a record with fewer members
    // still loads.
    EXPECT_TRUE(secrets_from_json(R"({"device_id":"x"})"));
}

// Loading and saving treat an unreadable file differently: a load reports no record and touches
// nothing, and a save moves the file aside before it writes the new one.
TEST_F(CloudDir, AnUnreadableCredentialsFileIsMovedAsideNotOverwritten) {
    write("auth.dpapi", "protected for someone else");
    EXPECT_FALSE(load_credentials(dir).device_sk) << "read as no record";
    EXPECT_EQ(read("auth.dpapi"), "protected for someone else") << "reading leaves it alone";

    Secrets s;
    s.device_id = "dev-2";
    ASSERT_TRUE(save_credentials(dir, s).ok());
    // The bytes that could not be read survive under the numbered name, while the ordinary name
    // now holds the new record.
    EXPECT_EQ(read("auth.dpapi.unreadable-1"), "protected for someone else");
    EXPECT_EQ(load_credentials(dir).device_id, "dev-2");

    // A readable file is simply replaced; a second unreadable one does not push out the first.
    ASSERT_TRUE(save_credentials(dir, s).ok());
    // The file replaced by this save was one we could read, so no copy was set aside and the
    // number 2 is still free.
    EXPECT_FALSE(fs::exists(dir / "auth.dpapi.unreadable-2"));
    write("auth.dpapi", "damaged again");
    // Number 1 is taken by this time, so the damaged file must go to the next free number. Reusing
    // 1 would destroy the copy kept earlier.
    ASSERT_TRUE(save_credentials(dir, s).ok());
    EXPECT_EQ(read("auth.dpapi.unreadable-1"), "protected for someone else");
    EXPECT_EQ(read("auth.dpapi.unreadable-2"), "damaged again");
}

TEST(CloudIdentity, PlatformDeviceNameAndFingerprint) {
    // Values may stand in double quotes, single quotes or none. The first case loses its bracketed
    // code name, and an empty file or a name that is not valid UTF-8 falls back to plain Linux.
    struct Case {
        const char* os_release;
        const char* platform;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
         "Debian GNU/Linux 12"},
        {"NAME=Arch\n", "Arch"},
        {"PRETTY_NAME='Some Linux'\n", "Some Linux"},
        {"", "Linux"},
        {"NAME=\"\xff\xfe\"\n", "Linux"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform_from_os_release(c.os_release), c.platform) << c.os_release;
    // The real answer depends on the machine that runs the test, so only its presence can be
    // checked.
    EXPECT_FALSE(platform_name().empty());

    // An empty name and no name at all are different inputs: the first is returned as it is, and
    // only the second, or text that is not UTF-8, gets the default.
    EXPECT_EQ(device_name_from(std::string("")), "") << "an empty name is kept";
    EXPECT_EQ(device_name_from(std::string("estimating-pc")), "estimating-pc");
    EXPECT_EQ(device_name_from(std::nullopt), "Linux PC");
    EXPECT_EQ(device_name_from(std::string("bad\xff")), "Linux PC");

    EXPECT_EQ(fingerprint_of(""), sha256_hex("brisotane:")) << "the prefix alone when there is no machine id";
    auto fp = machine_fingerprint();
    // SHA-256 gives 32 bytes, hence 64 lower-case hex digits on every machine, with or without a
    // machine id.
    EXPECT_EQ(fp.size(), 64u);
    EXPECT_EQ(fp.find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST(CloudEncoding, Base64IsStrictAndCanonical) {
    // The three bytes split into the six-bit values 63, 63, 59 and 61. 63 is a slash in the plain
    // alphabet and an underscore in the URL one, so this input shows the difference between the
    // two encoders.
    EXPECT_EQ(base64_encode("\xff\xfe\xfd"), "//79");
    EXPECT_EQ(base64url_encode("\xff\xfe\xfd"), "__79");
    EXPECT_EQ(base64url_encode("a"), "YQ");
    EXPECT_EQ(base64_decode("YQ=="), "a");
    EXPECT_EQ(base64_decode(""), "");
    // YR== would give the same byte as YQ== in a lenient decoder, because R differs from Q only in
    // bits that are thrown away. Refusing it leaves one accepted text for each byte string.
    // Missing padding, data after padding and inner spaces are refused too.
    for (const char* bad : {"YQ", "YQ=", "YR==", "Y===", "__79", "YQ==YQ==", "Y Q="}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(CloudBody, EscapesSlashesAndEverythingAboveAscii) {
    // The emoji lies above U+FFFF and needs a surrogate pair: U+1F600 becomes d83d and de00. The
    // byte 7f is still ASCII and stays raw, while text that merely looks like an escape gets its
    // backslash doubled. Slashes are escaped in member names as well as in values.
    struct Case {
        json value;
        const char* text;
    } cases[] = {
        {{{"a", "x/y"}}, R"({"a":"x\/y"})"},
        {{{"a", "بند"}}, R"({"a":"\u0628\u0646\u062f"})"},
        {{{"a", "😀"}}, R"({"a":"\ud83d\ude00"})"},
        {{{"a", "q\"\\/\n"}}, R"({"a":"q\"\\\/\n"})"},
        {{{"a", std::string("d\x7f")}}, "{\"a\":\"d\x7f\"}"},
        {{{"a", "\\u007f"}}, R"({"a":"\\u007f"})"},
        {{{"a/b", {1, 2.5, nullptr, true}}}, R"({"a\/b":[1,2.5,null,true]})"},
        {json::object(), "{}"},
    };
    for (const auto& c : cases) {
        auto bytes = request_body_bytes(c.value);
        ASSERT_TRUE(bytes.ok());
        EXPECT_EQ(*bytes, c.text);
    }
    // The byte ff cannot occur in UTF-8. nlohmann's dump throws on such text by default, so this
    // also checks that the failure arrives as a result and not as an exception.
    auto bad = request_body_bytes(json{{"a", std::string("\xff")}});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, "internal");
}

TEST(CloudSigning, SigningStringAndStatusMapping) {
    // The four parts are the method, the path, the time in seconds and the hash of the body,
    // joined by line feeds. The long value is the SHA-256 of empty input, so a request without a
    // body still signs a hash.
    EXPECT_EQ(signing_string("GET", "/api/desktop/v1/me", 1767000000, ""),
              "GET\n/api/desktop/v1/me\n1767000000\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    // Statuses with a meaning of their own get their own code. Others, such as 302, 404 and 499,
    // share one general code, and 500 and 599 mark both ends of the server range.
    struct Case {
        long status;
        const char* code;
        const char* message;
    } cases[] = {
        {400, "bad_request", "الخادم رفض الطلب."},
        {401, "session_expired", "انتهت الجلسة. سجّل الدخول من جديد."},
        {403, "forbidden", "حسابك لا يملك صلاحية هذا الإجراء."},
        {404, "request_failed", "تعذّر تنفيذ الطلب."},
        {413, "too_large", "الملف أكبر من المسموح."},
        {422, "nothing_found", "لم يُعثر على أي بند في الملف."},
        {426, "update_required", "هذا الإصدار من البرنامج لم يعد مدعوماً. ثبّت آخر إصدار من الموقع."},
        {429, "rate_limited", "طلبات كثيرة في وقت قصير. حاول بعد دقيقة."},
        {302, "request_failed", "تعذّر تنفيذ الطلب."},
        {499, "request_failed", "تعذّر تنفيذ الطلب."},
        {500, "server_error", "الخادم لا يستجيب حالياً. حاول لاحقاً."},
        {599, "server_error", "الخادم لا يستجيب حالياً. حاول لاحقاً."},
    };
    for (const auto& c : cases) {
        auto e = error_from_answer(c.status, nullptr);
        EXPECT_EQ(e.code, c.code) << c.status;
        EXPECT_EQ(e.message, c.message) << c.status;
        EXPECT_EQ(e.status, c.status);
        EXPECT_FALSE(e.details);
    }
    // The service's own error object wins, without its code, message and manage token in the details.
    auto e = error_from_answer(400, json::parse(R"({"error":{"code":"x"}})"));
    EXPECT_EQ(e.code, "x");
    EXPECT_EQ(e.message, "الخادم رفض الطلب.");
    EXPECT_FALSE(e.details);
    e = error_from_answer(400, json::parse(R"({"error":"flat text"})"));
    EXPECT_EQ(e.code, "bad_request");
    // A code or message of the wrong type is ignored in favour of the status defaults, and it is
    // still kept out of the details, where only the extra member is left.
    e = error_from_answer(400, json::parse(R"({"error":{"code":7,"message":null,"extra":1}})"));
    EXPECT_EQ(e.code, "bad_request");
    EXPECT_EQ(e.message, "الخادم رفض الطلب.");
    EXPECT_EQ(e.details, json::parse(R"({"extra":1})"));
}

TEST(CloudSigning, OnlyHttpsOrLoopbackOrigins) {
    for (const char* ok : {"https://service.example", "http://127.0.0.1:8080", "http://localhost", "http://[::1]:9"})
        EXPECT_TRUE(origin_allowed(ok)) << ok;
    // The host must match as a whole. A loopback address that is only the start of a longer name
    // fails, as does one standing before an @, where it is user information and the real host
    // follows. A port must be numeric, and https without a host is refused.
    for (const char* bad : {"http://service.example", "http://127.0.0.1.example", "http://127.0.0.1:80@evil.example",
                            "http://localhost:x", "ftp://127.0.0.1", "https://", ""})
        EXPECT_FALSE(origin_allowed(bad)) << bad;
}

TEST(CloudPaths, AuthorisedCallPathRule) {
    // After the prefix only the end, a slash or a question mark may follow, which rules out v10
    // and v1x. Two dots are refused even in a query, and so are escaped dots, slashes and
    // backslashes in either letter case. Other escapes pass, as does a segment that merely begins
    // with a dot.
    struct Case {
        const char* path;
        bool allowed;
    } cases[] = {
        {"/api/desktop/v1", true},
        {"/api/desktop/v1/tickets", true},
        {"/api/desktop/v1?x=1", true},
        {"/api/desktop/v1/analyze/takeoff/job-1?since=2", true},
        {"/api/desktop/v2/me", false},
        {"/api/desktop/v10/me", false},
        {"/api/desktop/v1x", false},
        {"/api/desktop", false},
        {"/api/desktop/v1/../admin", false},
        {"/api/desktop/v1/me?q=..", false},
        {"/api/desktop/v1/%2e%2e/admin", false},
        {"/api/desktop/v1/%2E%2E/admin", false},
        {"/api/desktop/v1/a%2fb", false},
        {"/api/desktop/v1/a%5Cb", false},
        {"/api/desktop/v1\\..\\x", false},
        {"/api/desktop/v1/a\\b", false},
        {"/api/desktop/v1/me#frag", false},
        {"/api/desktop/v1/me\r\nX-Evil: 1", false},
        {"/api/desktop/v1/./me", false},
        {"/api/desktop/v1/a/.", false},
        {"/api/desktop/v1/me space", false},
        {"/api/desktop/v1/.well", true},
        {"/api/desktop/v1/tickets?q=%D8%A8", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(api_path_allowed(c.path), c.allowed) << c.path;
}

TEST(CloudForm, EncodesAndReadsQueries) {
    EXPECT_EQ(form_encode("openid email profile"), "openid+email+profile");
    EXPECT_EQ(form_encode("http://127.0.0.1:5/callback"), "http%3A%2F%2F127.0.0.1%3A5%2Fcallback");
    // The query is split first and decoded afterwards: the plus becomes a space and %2F a slash
    // inside the value. An escape that is not hex is kept as it stands.
    auto q = parse_target_query("/callback?code=a+b%2Fc&state=s1&state=s2&flag&bad=%zz");
    ASSERT_TRUE(q);
    EXPECT_EQ((*q)["code"], "a b/c");
    EXPECT_EQ((*q)["state"], "s2") << "a later duplicate replaces an earlier one";
    // A name without an equals sign still counts as present. It is looked up with count because
    // the subscript of a standard map would insert a missing name and hide the failure.
    EXPECT_EQ(q->count("flag"), 1u);
    EXPECT_EQ((*q)["bad"], "%zz");
    EXPECT_FALSE(parse_target_query("callback?code=1"));
}

TEST(CloudIds, TicketDeviceAndJobIdentifiers) {
    // A ticket is the upper-case prefix with one to twelve ASCII digits. Devices and jobs share
    // one alphabet and both refuse empty text, but 65 characters are too many for a job and still
    // fine for a device.
    struct Case {
        std::string id;
        bool ticket, device, job;
    } cases[] = {
        {"BRS-1", true, true, true},
        {"BRS-123456789012", true, true, true},
        {"BRS-", false, true, true},
        {"BRS-1234567890123", false, true, true},
        {"brs-1", false, true, true},
        {"BRS-12a", false, true, true},
        {"a1-B_2", false, true, true},
        {"", false, false, false},
        {"a/b", false, false, false},
        {"a b", false, false, false},
        {"\u0661\u0662", false, false, false},  // Arabic-Indic digits
        {"\u00e9", false, false, false},
        {std::string(64, 'j'), false, true, true},
        {std::string(65, 'j'), false, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valid_ticket_id(c.id), c.ticket) << c.id;
        EXPECT_EQ(valid_device_id(c.id), c.device) << c.id;
        EXPECT_EQ(valid_job_id(c.id), c.job) << c.id;
    }
}

TEST(CloudAnalysis, ChecksKindFilesAndSize) {
    const json img = json::array({"i"});
    // Builds n equal entries, so that the cases can sit exactly on the limits: 0, 1, 6 and 7
    // images, or 0, 1, 100 and 101 rows with the next helper.
    auto images = [](size_t n) { return json{{"images", json::array_t(n, "i")}}; };
    auto rows = [](size_t n) { return json{{"rows", json::array_t(n, json::object())}}; };
    auto pdf = [](const char* data) { return json{{"pdf_file", {{"data", data}}}}; };
    const char* images_msg = "اختر من صورة إلى ٦ صور (أو صفحات) في التحليل الواحد.";
    const char* plans_msg = "ملف اللوحات غير صالح.";
    // Kinds are compared exactly, including case and trailing spaces. A pdf may come as a file or
    // as page images but not as both, and with neither it gets the message about images. A
    // description must hold more than white space, and the no-break and ideographic spaces count
    // as white space.
    struct Case {
        const char* kind;
        json body;
        const char* code;  // nullptr: accepted
        const char* message;
    } cases[] = {
        {"PDF", images(1), "bad_kind", "نوع ملف غير مدعوم"},
        {"pdf ", images(1), "bad_kind", "نوع ملف غير مدعوم"},
        {"svg", images(1), "bad_kind", "نوع ملف غير مدعوم"},
        {"image", json::array(), "bad_request", "طلب تحليل غير صالح"},
        {"image", images(0), "bad_files", images_msg},
        {"image", images(1), nullptr, nullptr},
        {"image", images(6), nullptr, nullptr},
        {"image", images(7), "bad_files", images_msg},
        {"image", json{{"images", "i"}}, "bad_files", images_msg},
        {"pdf", pdf("JVBERi0"), nullptr, nullptr},
        {"pdf", pdf("JVBER"), nullptr, nullptr},
        {"pdf", pdf("JVBE"), "bad_files", plans_msg},
        {"pdf", json{{"pdf_file", {{"data", "JVBERi0"}}}, {"images", img}}, "bad_files", plans_msg},
        {"pdf", json{{"pdf_file", "JVBERi0"}}, "bad_files", plans_msg},
        {"pdf", json::object(), "bad_files", images_msg},
        {"pdf", images(2), nullptr, nullptr},
        {"boq", rows(0), "bad_files", "جدول الكميات يُرسل من بند إلى ١٠٠ بند في التحليل الواحد."},
        {"boq", rows(1), nullptr, nullptr},
        {"boq", rows(100), nullptr, nullptr},
        {"boq", rows(101), "bad_files", "جدول الكميات يُرسل من بند إلى ١٠٠ بند في التحليل الواحد."},
        {"dxf", json{{"description", "   "}}, "bad_files", "لا توجد نتيجة قراءة لإرسالها."},
        {"ifc", json{{"description", "\u00a0\u3000\n"}}, "bad_files", "لا توجد نتيجة قراءة لإرسالها."},
        {"dxf", json{{"description", 5}}, "bad_files", "لا توجد نتيجة قراءة لإرسالها."},
        {"ifc", json{{"description", " غرفة "}}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.body.dump().substr(0, 80));
        auto r = analysis_request(c.kind, c.body);
        if (!c.code) {
            ASSERT_TRUE(r.ok()) << r.error().code;
            EXPECT_EQ(r->path, std::string("/api/desktop/v1/analyze/") + c.kind);
            // An accepted body is passed on whole, as the same escaped bytes that
            // request_body_bytes gives for the input.
            EXPECT_EQ(r->body, *request_body_bytes(c.body));
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().code, c.code);
            EXPECT_EQ(r.error().message, c.message);
            // Status 0 marks a refusal made here, before the service was asked, so a caller can
            // tell it from an error answer.
            EXPECT_EQ(r.error().status, 0);
        }
    }
}

TEST(CloudAnalysis, SizeLimitCountsEscapedBytes) {
    // {"description":"<n bytes>"} is 18 bytes around the text; an Arabic letter counts six.
    auto body_of = [](size_t total, bool arabic) {
        // The letter is added after the filler and takes six bytes once escaped, though it is two
        // in UTF-8. Subtracting six keeps the escaped total equal for both variants; a check that
        // counted UTF-8 bytes would let the Arabic body through four bytes too late.
        std::string text(total - 18 - (arabic ? 6 : 0), 'a');
        if (arabic) text += "ب";
        return json{{"description", text}};
    };
    for (bool arabic : {false, true}) {
        auto exact = analysis_request("dxf", body_of(analysis_body_limit, arabic));
        ASSERT_TRUE(exact.ok());
        // The limit itself is still allowed; the next request, one byte longer, is the first to be
        // refused.
        EXPECT_EQ(exact->body.size(), analysis_body_limit);
        auto over = analysis_request("dxf", body_of(analysis_body_limit + 1, arabic));
        ASSERT_FALSE(over.ok());
        EXPECT_EQ(over.error().code, "too_large");
        EXPECT_EQ(over.error().message, "حجم الطلب أكبر من حد الموقع. قلّل عدد اللوحات المختارة.");
    }
    // The data begins like an accepted file, so the request passes the file check and can fail
    // only on its size.
    json big_pdf = {{"pdf_file", {{"data", "JVBER" + std::string(analysis_body_limit, 'A')}}}};
    auto boq = boq_read_request("start", "", big_pdf);
    ASSERT_FALSE(boq.ok());
    EXPECT_EQ(boq.error().message, "حجم الملف أكبر من حد الموقع.");
    EXPECT_EQ(takeoff_request("start", "", big_pdf).error().code, "too_large");
}

TEST(CloudAnalysis, JobActionsAndPaths) {
    json start = {{"pdf_file", {{"data", "JVBERi0"}}}, {"dry_run", true}};
    // Only start carries the caller's body and needs no id; retry and cancel need an id of 1 to 64
    // characters. An unknown action is refused as a bad path even when its id is fine, and reading
    // a BOQ has no retry.
    struct Case {
        bool takeoff;
        const char* action;
        std::string id;
        json body;
        const char* path;  // nullptr: refused with `code`
        const char* code;
    } cases[] = {
        {true, "start", "", start, "/api/desktop/v1/analyze/takeoff", nullptr},
        {true, "retry", "job-1", json::object(), "/api/desktop/v1/analyze/takeoff/job-1/retry", nullptr},
        {true, "cancel", std::string(64, 'x'), json{{"ignored", 1}}, nullptr, nullptr},
        {true, "cancel", std::string(65, 'x'), json::object(), nullptr, "bad_request"},
        {true, "retry", "", json::object(), nullptr, "bad_request"},
        {true, "retry", "a/b", json::object(), nullptr, "bad_request"},
        {true, "status", "job-1", json::object(), nullptr, "bad_path"},
        {true, "start", "", json{{"pdf_file", {{"data", "JVBE"}}}}, nullptr, "bad_files"},
        {false, "start", "", start, "/api/desktop/v1/boq/read", nullptr},
        {false, "cancel", "job_2", json::object(), "/api/desktop/v1/boq/read/job_2/cancel", nullptr},
        {false, "retry", "job_2", json::object(), nullptr, "bad_path"},
        {false, "start", "", json::object(), nullptr, "bad_pdf"},
        {false, "cancel", "", json::object(), nullptr, "bad_request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.id);
        auto r = c.takeoff ? takeoff_request(c.action, c.id, c.body) : boq_read_request(c.action, c.id, c.body);
        // The code decides the branch, not the path: the cancel row with 64 characters has
        // neither, so it must be accepted and just its path goes unchecked.
        if (c.code) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().code, c.code);
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.error().code;
        if (c.path) {
            EXPECT_EQ(r->path, c.path);
        }
        // Whatever the caller passes with retry or cancel is dropped and an empty object is sent,
        // as the row with the ignored member shows.
        std::string expected = std::string(c.action) == "start" ? *request_body_bytes(c.body) : "{}";
        EXPECT_EQ(r->body, expected);
    }
}

TEST(CloudServiceCalls, SupportKindsAreExact) {
    // Every kind has its own size limit in bytes, for example 163840 for 160 KiB and 36700160 for
    // 35 MiB. A changed limit has to be changed here too.
    struct Case {
        const char* kind;
        const char* path;
        size_t limit;
    } cases[] = {
        {"feedback", "/feedback", 1048576},        {"assistant", "/assistant", 163840},
        {"terms_accept", "/terms/accept", 163840}, {"estimate", "/market/estimate", 163840},
        {"structure", "/analyze/structure", 163840}, {"classify", "/classify", 307200},
        {"restructure", "/boq/restructure", 204800}, {"library_match", "/library/match", 614400},
        {"titles", "/analyze/titles", 1572864},    {"symbols_name", "/symbols/name", 5242880},
        {"render_read", "/renders/read", 9437184}, {"prices_extract", "/prices/extract", 36700160},
        {"parties_extract", "/parties/extract", 36700160}, {"symbols_read", "/symbols/read", 36700160},
        {"rooms_read", "/rooms/read", 36700160},   {"takeoff_review", "/takeoff/review", 36700160},
        {"ai_takeoff", "/ai/takeoff", 36700160},
    };
    for (const auto& c : cases) {
        auto k = find_support_kind(c.kind);
        ASSERT_TRUE(k) << c.kind;
        EXPECT_EQ(k->path, c.path);
        EXPECT_EQ(k->limit, c.limit);
    }
    // The lookup neither folds case, nor trims, nor accepts the beginning of a name.
    for (const char* bad : {"Feedback", "assist", "feedback ", ""}) EXPECT_FALSE(find_support_kind(bad)) << bad;
}
