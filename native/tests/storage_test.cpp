// The sealed container, the data key, the data files, the company database and its snapshots.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cstring>

#include <map>
#include <random>
#include <thread>
#include <vector>

#include "platform/fsx.hpp"
#include "storage/company_db.hpp"
#include "storage/container.hpp"
#include "storage/data_file.hpp"
#include "storage/data_key.hpp"
#include "storage/snapshots.hpp"
#include "storage_support.hpp"

using namespace brs;
using namespace brs::storage;
using namespace brs::storage::testing;

namespace {

// Callers get these texts as the error itself, so the tests compare them whole. A file that is too
// short for a header or lacks the magic gives format_msg. One that passes as a container but does
// not open gives decrypt_msg. A sealed file with no key file beside it gives key_missing_msg.
constexpr std::string_view format_msg = "ملف البيانات ليس بصيغة البرنامج";
constexpr std::string_view decrypt_msg = "تعذّر فك تشفير البيانات: الملف تالف أو المفتاح لا يطابقه";
constexpr std::string_view key_missing_msg = "ملف البيانات موجود لكن مفتاح التشفير مفقود. استعد نسخة احتياطية.";

// A fixed 32-byte key, the length AES-256 takes. The stored container in BRS_TEST_DATA opens under
// this key, so changing the byte breaks that test.
DataKey test_key() { return DataKey(std::string(32, '\x5a')); }

// Two calls with the same text give different bytes, because the nonce is new each time. Tests
// that need the bytes again keep the returned string.
std::string sealed(std::string_view text) { return encrypt_data(test_key(), text).release_value(); }

// Every file under a folder with its bytes: what "nothing changed" is compared against.
std::map<std::string, std::string> tree(const fs::path& root) {
    // The map is ordered by relative path, so two trees compare equal whatever order the iterator
    // walks the folder. Folders are entered as "<dir>", which makes an added or removed empty
    // folder count as a change too.
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        out[fs::relative(e.path(), root).string()] = e.is_regular_file() ? slurp(e.path()) : "<dir>";
    return out;
}

// Gives "" on success, so comparing the result with an expected message also fails when the call
// unexpectedly succeeds.
std::string error_of(const Result<json, std::string>& r) { return r.ok() ? "" : r.error(); }

// The container as its format defines it, made with OpenSSL alone under a given nonce: what any reader of
// the format, this program's older versions among them, expects.
std::string sealed_by_the_format(const DataKey& key, std::string_view nonce, std::string_view text) {
    // Layout: 4 bytes of magic, the nonce, the encrypted text, then 16 bytes of tag. A 7-byte text
    // under a 12-byte nonce gives 4 + 12 + 7 + 16 = 39 bytes.
    std::string out = "BRS1" + std::string(nonce) + std::string(text.size() + 16, '\0');
    auto* c = reinterpret_cast<unsigned char*>(out.data()) + container_header;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // No nonce length is set, so OpenSSL reads its GCM default of 12 bytes from the pointer. A
    // shorter nonce would be read past its end.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), reinterpret_cast<const unsigned char*>(nonce.data()));
    EVP_EncryptUpdate(ctx, c, &len, reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // GCM has no padding, so this adds no bytes after the text. It still has to run, since the tag
    // can be asked for only once encryption is finished.
    EVP_EncryptFinal_ex(ctx, c + text.size(), &len);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, c + text.size());
    EVP_CIPHER_CTX_free(ctx);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- container

TEST(Container, FormatTable) {
    // The message tells which stage refused the bytes, which a plain failure would not show.
    struct Case {
        const char* what;
        std::string bytes;
        std::string_view message;
    };
    // The lengths sit on the two limits. 15 bytes are refused as a format even with the right
    // magic, while 16 bytes (4 + 12) count as a container and fail at decryption. 31 bytes are one
    // short of the smallest container, and 32 bytes have room for a tag over an empty text, but a
    // wrong one.
    const Case cases[] = {
        {"15 bytes with the magic", "BRS1" + std::string(11, 'x'), format_msg},
        {"magic only", "BRS1", format_msg},
        {"last magic byte differs", "BRS2" + std::string(40, 'x'), format_msg},
        {"plain JSON", R"({"name":"شركة","items":[1,2,3]})", format_msg},
        {"short plain JSON", "{}", format_msg},
        {"magic and nonce, nothing else", "BRS1" + std::string(12, 'n'), decrypt_msg},
        {"one byte short of a tag", "BRS1" + std::string(12 + 15, 'n'), decrypt_msg},
        {"a tag that does not verify", "BRS1" + std::string(12 + 16, 'n'), decrypt_msg},
    };
    for (const auto& c : cases) {
        auto r = decrypt_data(test_key(), c.bytes);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.message) << c.what;
        // Read with the header apart, the same answer.
        size_t cut = std::min(container_header, c.bytes.size());
        // The cut is limited to the length of the bytes, so a short case such as "{}" passes 2
        // bytes as the header and an empty rest. Both ways of opening must agree on these inputs
        // too.
        auto split = open_container(test_key(), std::string_view(c.bytes).substr(0, cut), c.bytes.substr(cut));
        ASSERT_FALSE(split.ok()) << c.what;
        EXPECT_EQ(split.error(), c.message) << c.what;
    }
}

// An empty text still carries the full overhead of 4 + 12 + 16 = 32 bytes and opens to an empty
// text, not to an error.
TEST(Container, EmptyTextSealsTo32BytesAndSealsDiffer) {
    auto a = sealed("");
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.substr(0, 4), "BRS1");
    EXPECT_EQ(decrypt_data(test_key(), a).release_value(), "");

    const std::string text = R"({"company":"مؤسسة البناء"})";
    auto b = sealed(text), c = sealed(text);
    EXPECT_EQ(b.size(), container_overhead + text.size());
    EXPECT_NE(b, c);
    // Bytes 4 to 15 hold the nonce. GCM must not use one nonce twice under the same key, so equal
    // nonces here would be a serious break and not just a repeated file.
    EXPECT_NE(b.substr(4, 12), c.substr(4, 12));  // a fresh nonce each time
    EXPECT_EQ(decrypt_data(test_key(), b).release_value(), text);
    EXPECT_EQ(decrypt_data(test_key(), c).release_value(), text);
    // A fragment of the text must not be readable in the sealed bytes.
    EXPECT_EQ(b.find("مؤسسة"), std::string::npos);
}

// The repeated group is 2 + 2 + 3 + 4 + 1 = 12 bytes long and 65536 leaves 4 when divided by 12.
// Cuts at 64, 128 and 192 KiB therefore fall at offsets 4, 8 and 0 of the group, and the shifts 0
// to 3 move them over all 12 offsets. The smaller size, 3 * 65536 + 7, is just long enough to have
// the third cut.
TEST(Container, TextCheckedWhileOpenedAcrossEveryPieceBoundary) {
    // Two-, three- and four-byte letters over many 64 KiB pieces, shifted so that every cut of a
    // sequence happens somewhere; then single faults far in and at the very end. The larger text is
    // checked on a second core behind the decryption.
    for (size_t size : {(size_t{3} << 16) + 7, (size_t{9} << 16) + 7})
    for (size_t shift = 0; shift < 4; ++shift) {
        std::string text(shift, 'a');
        while (text.size() < size) text += "بن\xe2\x82\xac\xf0\x9f\x8f\x97x";
        // The text ends in the one-byte "x", so replacing the last byte puts the bad byte at the
        // very end without cutting a letter. The insertions at 65536 and at 65537 from the end
        // place a bad byte right beside a piece boundary.
        struct Case {
            std::string text;
            bool valid;
        } cases[] = {
            {text, true},
            {text.substr(0, text.size() - 1) + "\xff", false},
            {text + "\xd8", false},                                           // a letter cut at the end
            {text.substr(0, 70000) + "\x80" + text.substr(70000), false},  // a stray continuation byte
            {text.substr(0, 65536) + "\xc0\xaf" + text.substr(65536), false},  // an overlong form
            {text.substr(0, text.size() - 65537) + "\x80" + text.substr(text.size() - 65537), false},
        };
        for (const auto& c : cases) {
            // Preset to the wrong answer, so a call that forgets to set the flag fails the test.
            bool valid = !c.valid;
            auto bytes = sealed(c.text);
            // A copy is handed over because the sealed bytes are needed again for the split call
            // below.
            auto r = open_container(test_key(), std::string(bytes), &valid);
            // Bad UTF-8 does not fail the opening. The text still comes back whole and the flag
            // alone reports it, so a caller that needs valid text has to look at the flag.
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(valid, c.valid) << shift << " " << c.text.size();
            // The check made piece by piece must agree with valid_utf8 run over the whole text at
            // once.
            EXPECT_EQ(valid, valid_utf8(c.text));
            EXPECT_EQ(*r, c.text);
            bool split_valid = !c.valid;
            auto split = open_container(test_key(), std::string_view(bytes).substr(0, container_header),
                                        bytes.substr(container_header), &split_valid);
            ASSERT_TRUE(split.ok());
            EXPECT_EQ(split_valid, c.valid);
            EXPECT_EQ(*split, c.text);
        }
        // a wrong tag still refuses the file while the check runs
        auto bytes = sealed(text);
        // The last byte belongs to the tag, so the text decrypts and checks as valid UTF-8 while
        // the container must still be refused.
        bytes[bytes.size() - 1] ^= 1;
        bool valid = false;
        EXPECT_FALSE(open_container(test_key(), std::move(bytes), &valid).ok());
    }
}

TEST(Container, LargeTextsOpenedAtOnceAreEachChecked) {
    // The second core checks one text at a time: the others are checked where they are opened.
    std::string good;
    while (good.size() < (size_t{1} << 20)) good += "مؤسسة البناء \xf0\x9f\x8f\x97 ";
    // 0xff occurs nowhere in UTF-8, so this text is invalid wherever the insertion falls. It is
    // also one byte longer than the good one, which lets the size tell the two apart.
    std::string bad = good.substr(0, 700000) + "\xff" + good.substr(700000);
    const std::string sealed_good = sealed(good), sealed_bad = sealed(bad);
    // Each thread counts in its own slot, so no lock is needed.
    std::vector<int> wrong(8, 0);
    {
        // The threads are joined when this block ends, which has to happen before the counts are
        // compared.
        std::vector<std::jthread> openers;
        for (int t = 0; t < 8; ++t)
            openers.emplace_back([&, t] {
                for (int k = 0; k < 20; ++k) {
                    // The parity of t + k alternates the texts, so neighbouring threads open
                    // different ones at the same step. A verdict that leaked from one thread's
                    // text to another's would show, as would a flag left at its opposite preset.
                    bool even = (t + k) % 2 == 0, valid = !even;
                    auto r = open_container(test_key(), std::string(even ? sealed_good : sealed_bad), &valid);
                    if (!r.ok() || valid != even || r->size() != (even ? good.size() : bad.size())) wrong[t]++;
                }
            });
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

// However the caller slices the output, the joined bytes must equal the container built by OpenSSL
// alone. The sealer picks its own nonce, so the expected container is made afterwards, under the
// nonce read from the output.
TEST(Container, SealedInPiecesOfAnySizeAreTheFormatsBytes) {
    std::string long_text;
    while (long_text.size() < 300000) long_text += "جدار خارجي 12.5 \xf0\x9f\x8f\x97 ";
    // The texts are empty, one byte, exactly one 16-byte AES block, and long. The steps fall
    // below, on and above the block size, and the last one takes the whole container in one call.
    // With 16 bytes of text and a step of 7, the container is 48 bytes: the piece from 14 to 21
    // spans header and text, and the one from 28 to 35 spans text and tag.
    for (std::string_view text : {std::string_view(), std::string_view("x"), std::string_view(long_text).substr(0, 16),
                                  std::string_view(long_text)})
    for (size_t step : {size_t{1}, size_t{7}, size_t{16}, size_t{17}, size_t{4096}, size_t{65539}, size_t{1} << 30}) {
        // One byte at a time over the long text would be more than 300000 calls, so that step is
        // kept to the short ones.
        if (step == 1 && text.size() > 16) continue;
        auto sealer = Sealer::start(test_key(), text);
        ASSERT_TRUE(sealer.ok());
        // The full size is known before the first piece is asked for, which is what lets a caller
        // pass it on as the size of the file.
        ASSERT_EQ(sealer->size(), container_overhead + text.size());
        std::string out(sealer->size(), '\0');
        // The last piece is cut to what is left. Asking for more than that is an error, as the
        // check after the loop shows.
        for (size_t at = 0; at < out.size(); at += step)
            ASSERT_TRUE(sealer->next(reinterpret_cast<unsigned char*>(out.data()) + at, std::min(step, out.size() - at)));
        unsigned char more = 0;
        EXPECT_FALSE(sealer->next(&more, 1)) << "past the end";
        EXPECT_EQ(out, sealed_by_the_format(test_key(), out.substr(4, 12), text)) << text.size() << " by " << step;
        EXPECT_EQ(decrypt_data(test_key(), out).release_value(), text);
    }
    // One text sealed whole: the same bytes under its nonce, and a new nonce each time.
    auto whole = sealed(long_text);
    EXPECT_EQ(whole, sealed_by_the_format(test_key(), whole.substr(4, 12), long_text));
    EXPECT_NE(whole.substr(4, 12), sealed(long_text).substr(4, 12));
}

TEST(Container, AFileSealedByThePreviousVersionOpens) {
    // The bytes come from a stored file, so a change to the format that still agreed with itself
    // when sealing and opening would be caught here.
    auto bytes = slurp(fs::path(BRS_TEST_DATA) / "sealed_by_previous_version.brs");
    const std::string text = R"({"name":"حصر الخرسانة","items":[{"id":1,"label":"جدار خارجي","len":12.5}]})";
    EXPECT_EQ(decrypt_data(test_key(), bytes).release_value(), text);
    // Key, nonce and text together decide the bytes, so sealing the text again under the stored
    // nonce must give the file exactly. The text above must therefore stay as it is, byte for
    // byte.
    EXPECT_EQ(bytes, sealed_by_the_format(test_key(), bytes.substr(4, 12), text));
}

TEST(Container, AnyFlippedByteIsCaught) {
    auto box = sealed(R"({"a":"نص"})");
    // Bytes 0 to 3 are the magic, so a change there reads as another format. From byte 4 on,
    // whether in the nonce, the text or the tag, a single flipped bit must make the tag check
    // fail.
    for (size_t i = 0; i < box.size(); ++i) {
        auto bad = box;
        bad[i] ^= 0x01;
        auto r = decrypt_data(test_key(), bad);
        ASSERT_FALSE(r.ok()) << "byte " << i;
        EXPECT_EQ(r.error(), i < 4 ? format_msg : decrypt_msg) << "byte " << i;
    }
    // Another key does not open it either.
    auto other = decrypt_data(DataKey(std::string(32, '\x01')), box);
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error(), decrypt_msg);
}

// ---------------------------------------------------------------- data key

TEST(DataKeyFile, CreatedOnceFlushedAndPrivate) {
    // DataFolder also sets the user key path, so it has to exist before the first key is made.
    DataFolder f("key-create");
    auto k1 = load_or_create_data_key(f.base());
    ASSERT_TRUE(k1.ok()) << k1.error();
    auto blob = slurp(f.base() / "key.dpapi");
    EXPECT_FALSE(blob.empty());
    EXPECT_FALSE(fs::exists(f.base() / "key.tmp"));
    auto k2 = load_or_create_data_key(f.base());
    ASSERT_TRUE(k2.ok());
    // The views get an explicit length because a key is raw bytes and may hold a zero.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(k1->data()), 32),
              std::string_view(reinterpret_cast<const char*>(k2->data()), 32));
    EXPECT_EQ(slurp(f.base() / "key.dpapi"), blob);  // never replaced
    struct stat st {};
    ASSERT_EQ(::stat((f.base() / "key.dpapi").c_str(), &st), 0);
    // The mask drops the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DataKeyFile, DamagedOrForeignKeysAreRefused) {
    struct Case {
        const char* what;
        // A function rather than ready bytes, because protecting a blob uses the user key, whose
        // path is set only once the loop has made its DataFolder.
        std::function<std::string()> blob;
        std::string message;
    };
    const Case cases[] = {
        {"31 bytes", [] { return dpapi_protect(std::string(31, 'k')).release_value(); }, "مفتاح التشفير تالف"},
        {"33 bytes", [] { return dpapi_protect(std::string(33, 'k')).release_value(); }, "مفتاح التشفير تالف"},
        {"not a protected blob", [] { return std::string("garbage"); },
         "تعذّر فتح مفتاح التشفير. البيانات محمية لحساب ويندوز آخر أو جهاز آخر."},
    };
    for (const auto& c : cases) {
        DataFolder f("key-bad");
        spit(f.base() / "key.dpapi", c.blob());
        auto r = load_or_create_data_key(f.base());
        // A blob that opens but does not hold exactly 32 bytes is called damaged. One that does
        // not open at all is reported as protected for another account or machine.
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.error(), c.message) << c.what;
    }
    // Protected for another user: that user's key file does not open it.
    DataFolder f("key-foreign");
    // The key file is made under the folder's own user key. Moving the path afterwards makes the
    // same file look as it would to another user.
    ASSERT_TRUE(load_or_create_data_key(f.base()).ok());
    platform::set_user_key_path(f.root / "other-user.key");
    auto r = load_or_create_data_key(f.base());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "تعذّر فتح مفتاح التشفير. البيانات محمية لحساب ويندوز آخر أو جهاز آخر.");
}

TEST(DataKeyFile, LostKeyBesideSealedDataIsNeverReplaced) {
    // Wherever sealed files remain, a new key would orphan them.
    const char* places[] = {
        "company.brs",
        "company.brs.bak",
        "backups/company-20000.brs",
        "takeoffs/0123456789abcdef.json",
        "takeoffs/backups/0123456789abcdef/5-1.json",
        "profiles/acct-1/company.brs",
        "profiles/guest/takeoffs/trash/0123456789abcdef.17.json",
    };
    // A new folder for each place, so that one sealed file alone, at that depth, has to be enough
    // for the refusal.
    for (const char* place : places) {
        DataFolder f("key-lost");
        auto p = f.base() / place;
        fs::create_directories(p.parent_path());
        // Sealed under the test key, which never was this folder's key. The refusal must come from
        // the file being sealed, as there is no key left to try it with.
        auto bytes = sealed("{}");
        spit(p, bytes);
        auto r = load_or_create_data_key(f.base());
        ASSERT_FALSE(r.ok()) << place;
        EXPECT_EQ(r.error(), key_missing_msg) << place;
        // The refusal has to come before a key is written. Otherwise the next call would find a
        // valid key that opens none of the old data.
        EXPECT_FALSE(fs::exists(f.base() / "key.dpapi")) << place;
        EXPECT_EQ(slurp(p), bytes) << place;
    }
    // Plain older files are no reason to refuse: they open without a key.
    DataFolder f("key-plain");
    fs::create_directories(f.base() / "takeoffs");
    spit(f.base() / "takeoffs" / "0123456789abcdef.json", "{}");
    // The same place as one refused above, but with plain bytes: what the file holds decides, not
    // its name.
    EXPECT_TRUE(load_or_create_data_key(f.base()).ok());
}

TEST(DataKeyFile, UnreadableKeyIsAnErrorNotAMissingKey) {
    DataFolder f("key-eacces");
    ASSERT_TRUE(load_or_create_data_key(f.base()).ok());
    auto blob = slurp(f.base() / "key.dpapi");
    FaultDisk disk;
    // Both calls fail, so the outcome does not depend on whether the key is looked up first or
    // read at once. EACCES says the key may well be there, while only ENOENT would mean it is
    // absent.
    disk.fault = [](std::string_view op, const fs::path& p) {
        return (op == "read" || op == "stat") && p.filename() == "key.dpapi" ? EACCES : 0;
    };
    auto r = load_or_create_data_key(disk, f.base());
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("تعذّرت قراءة مفتاح التشفير: ")) << r.error();
    // slurp goes round the failing disk and reads the real file, showing that the key was not
    // written over.
    EXPECT_EQ(slurp(f.base() / "key.dpapi"), blob);
}

// ---------------------------------------------------------------- atomic write and data files

TEST(DataFile, TemporaryNamesAndFailures) {
    const std::pair<const char*, const char*> names[] = {
        {"company.brs", "company.tmp"}, {"key.dpapi", "key.tmp"}, {"0123456789abcdef.json", "0123456789abcdef.tmp"}};
    // The temporary name replaces the last extension and stays in the same folder, so the final
    // rename does not cross file systems. It follows that files differing only in extension share
    // one temporary name.
    for (auto [file, tmp] : names) EXPECT_EQ(platform::tmp_beside(fs::path("/d") / file), fs::path("/d") / tmp);

    DataFolder f("atomic");
    auto target = f.base() / "company.brs";
    spit(f.base() / "company.tmp", "stray from a crash");
    ASSERT_TRUE(write_file_atomic(target, "new").ok());
    EXPECT_EQ(slurp(target), "new");
    EXPECT_FALSE(fs::exists(f.base() / "company.tmp"));

    FaultDisk disk;
    // The new bytes are written but cannot take the real name, so the old file must stay and the
    // error is the one for saving.
    disk.fault = [](std::string_view op, const fs::path&) { return op == "rename" ? EBUSY : 0; };
    auto r = write_file_atomic(disk, target, "newer");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("تعذّر حفظ الملف: ")) << r.error();
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(slurp(f.base() / "company.tmp"), "newer");  // left behind, overwritten next time

    // A failed flush counts as a failed write and must stop before the rename. Otherwise the real
    // name could point at bytes that did not reach the disk.
    disk.fault = [](std::string_view op, const fs::path&) { return op == "sync_file" ? EIO : 0; };
    r = write_file_atomic(disk, target, "never");
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().starts_with("تعذّرت الكتابة: ")) << r.error();
    EXPECT_EQ(slurp(target), "new");
}

// FileSizeLimit ignores SIGXFSZ, so a write past the limit returns EFBIG instead of ending the
// process.
TEST(DataFile, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
    // Sealed straight into the temporary file: the disk filling at any point of it (in the header, in the
    // first piece, pieces later, in the tag) is reported and the file under the real name stays as it was.
    DataFolder f("sealed-full");
    auto doc = f.active() / "takeoffs" / "0123456789abcdef.json";
    std::string old_text = R"({"old":true})", new_text;
    while (new_text.size() < 1'000'000) new_text += R"({"id":7,"label":"جدار خارجي","len":12.5},)";
    // Besides giving the file to be kept, this first write makes the data key, so no key has to be
    // created while the limit is on.
    ASSERT_TRUE(write_encrypted_file(f.base(), doc, old_text).ok());
    const auto old_bytes = slurp(doc);
    const size_t full = container_overhead + new_text.size();
    // 0 stops the first byte and 9 falls inside the 16-byte header. 70000 is within the first
    // piece of 262144 bytes, 800000 is in the fourth (3 * 262144 = 786432), and full - 5 leaves
    // the 16-byte tag 5 bytes short.
    for (size_t limit : {size_t{0}, size_t{9}, size_t{70000}, size_t{800000}, full - 5}) {
        Result<void, std::string> r;
        {
            // The limit holds for the whole process, so the inner scope lifts it before the checks
            // run.
            FileSizeLimit disk_full(limit);
            r = write_encrypted_file(f.base(), doc, new_text);
        }
        ASSERT_FALSE(r.ok()) << limit;
        EXPECT_EQ(r.error(), "تعذّرت الكتابة: " + error_text(EFBIG)) << limit;
        EXPECT_EQ(slurp(doc), old_bytes) << limit;
        EXPECT_EQ(read_data_file(f.base(), doc).release_value(), old_text) << limit;
    }
    // With room again, the same save goes through over whatever the failed tries left, and no
    // temporary file remains.
    ASSERT_TRUE(write_encrypted_file(f.base(), doc, new_text).ok());
    EXPECT_EQ(read_data_file(f.base(), doc).release_value(), new_text);
    EXPECT_FALSE(fs::exists(doc.parent_path() / "0123456789abcdef.tmp"));

    // The company database the same way.
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":1})").ok());
    const auto db_bytes = slurp(f.active() / "company.brs");
    {
        FileSizeLimit disk_full(70000);
        // The text is objects each followed by a comma, so the brackets and the closing 1 make it
        // valid JSON. The save must then fail on the write and not on the check.
        EXPECT_EQ(error_of(db_save(f.dir, f.lock, "[" + new_text + "1]")), "تعذّرت الكتابة: " + error_text(EFBIG));
    }
    EXPECT_EQ(slurp(f.active() / "company.brs"), db_bytes);
    EXPECT_EQ(db_load(f.dir).release_value(), json(R"({"v":1})"));
}

TEST(DataFile, PlainFilesAreSealedOnReadAndSealedFilesOpen) {
    DataFolder f("data-file");
    auto doc = f.active() / "takeoffs" / "0123456789abcdef.json";
    ASSERT_TRUE(write_encrypted_file(f.base(), doc, R"({"sheets":[]})").ok());
    EXPECT_TRUE(slurp(doc).starts_with("BRS1"));
    EXPECT_FALSE(fs::exists(doc.parent_path() / "0123456789abcdef.tmp"));
    EXPECT_EQ(read_data_file(f.base(), doc).release_value(), R"({"sheets":[]})");

    auto plain = f.active() / "takeoffs" / "fedcba9876543210.json";
    spit(plain, R"({"قديم":true})");
    EXPECT_EQ(read_data_file(f.base(), plain).release_value(), R"({"قديم":true})");
    // Reading has a side effect here: the plain text is returned and the file is replaced by its
    // sealed form. The second read then goes through the container.
    EXPECT_TRUE(slurp(plain).starts_with("BRS1"));
    EXPECT_EQ(read_data_file(f.base(), plain).release_value(), R"({"قديم":true})");

    // An absent file is a success holding no value, so callers have to tell it apart from both an
    // error and an empty text.
    EXPECT_FALSE(read_data_file(f.base(), f.active() / "takeoffs" / "none.json").release_value().has_value());

    spit(plain, "\xff\xfe not text");
    auto bad = read_data_file(f.base(), plain);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "الملف ليس نصاً صالحاً");
    // Text that fails the UTF-8 check is not sealed. The file keeps its bytes, so the refusal
    // changes nothing on disk.
    EXPECT_EQ(slurp(plain), "\xff\xfe not text");
}

TEST(DataFile, OnlyAMissingFileReadsAsAbsent) {
    DataFolder f("data-file-eacces");
    auto doc = f.active() / "takeoffs" / "0123456789abcdef.json";
    ASSERT_TRUE(write_encrypted_file(f.base(), doc, "{}").ok());
    auto before = slurp(doc);
    FaultDisk disk;
    // Just this file fails to read, and the key is still readable. Taken for absent, the file
    // would look like no data at all, and a caller could then save over it.
    disk.fault = [&](std::string_view op, const fs::path& p) { return op == "read" && p == doc ? EACCES : 0; };
    auto r = read_data_file(disk, f.base(), doc);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(slurp(doc), before);

    // A sealed file whose key is gone: refused, and no new key is made for it.
    fs::remove(f.base() / "key.dpapi");
    auto lost = read_data_file(f.base(), doc);
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.error(), key_missing_msg);
    EXPECT_FALSE(fs::exists(f.base() / "key.dpapi"));
}

TEST(DataFile, FoldersAndFilesArePrivate) {
    DataFolder f("private");
    f.use_profile("acct");
    // One save in a new profile makes the key, the folders and the first snapshot, which gives the
    // checks below something to look at.
    ASSERT_TRUE(db_save(f.dir, f.lock, "{}").ok());
    for (auto p : {f.base() / "profiles", f.active(), f.active() / "backups"}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    // The key lies in the base folder and not in the profile, so it is looked up there.
    for (auto p : {f.base() / "key.dpapi", f.active() / "company.brs"}) {
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << p;
    }
}

// ---------------------------------------------------------------- company database

TEST(CompanyDb, FirstRunThenSecondSaveOfTheDay) {
    DataFolder f("db-first");
    f.use_profile("acct-1");
    FaultDisk disk;
    // No database yet is a success with a null value, not an error.
    EXPECT_EQ(db_load(f.dir, disk).release_value(), json(nullptr));

    // Stored exactly as sent: spacing, member order and escapes are the page's.
    const std::string first = "{ \"b\" : 1,\n \"a\" : \"\\u0634\" }";
    ASSERT_TRUE(db_save(f.dir, f.lock, first, disk).ok());
    auto db = f.active() / "company.brs";
    EXPECT_TRUE(fs::exists(f.base() / "key.dpapi"));
    EXPECT_FALSE(fs::exists(f.active() / "key.dpapi"));
    // There was no earlier file to keep, so the first save makes no previous copy.
    EXPECT_FALSE(fs::exists(f.active() / "company.brs.bak"));
    EXPECT_FALSE(fs::exists(f.active() / "company.tmp"));
    auto snap = f.active() / "backups" / snapshot_name(snapshot_day(disk.clock));
    ASSERT_TRUE(fs::exists(snap));
    // json(first) builds a JSON string holding this text and does not parse it. The load also
    // gives the stored text as a string, so the comparison covers each space and escape.
    EXPECT_EQ(db_load(f.dir, disk).release_value(), json(first));
    auto first_bytes = slurp(db);

    // The clock starts at 01:13:20 in the UTC+3 day 19676 (1700010800 = 19676 * 86400 + 4400), so
    // an hour later is still the same snapshot day.
    disk.clock += 3600;
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"second":true})", disk).ok());
    // The previous copy has the same sealed bytes as the earlier file, nonce included, so it was
    // not opened and sealed again.
    EXPECT_EQ(slurp(f.active() / "company.brs.bak"), first_bytes);
    EXPECT_EQ(slurp(snap), first_bytes);  // the day's snapshot holds the day's first save
    EXPECT_EQ(snapshots_list(f.dir, disk).size(), 1u);
    EXPECT_EQ(db_load(f.dir, disk).release_value(), json(R"({"second":true})"));
}

TEST(CompanyDb, InvalidJsonLeavesEveryFileUntouched) {
    DataFolder f("db-invalid");
    // Two saves, so that the database, its previous copy, the snapshot and the key are all there
    // to be compared.
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"kept":1})").ok());
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"kept":2})").ok());
    auto before = tree(f.base());
    // A large text takes the path where the check runs beside the seal and the write.
    std::string big = "[" + std::string(3 << 20, ' ') + "1,";
    // The large text is 3 MiB of spaces that breaks off after "1,", so the mistake shows only at
    // the end, when sealing and writing may be far along.
    for (const std::string& bad : {std::string("{"), std::string(""), std::string("{} {}"), big}) {
        auto r = db_save(f.dir, f.lock, bad);
        ASSERT_FALSE(r.ok()) << bad.size();
        EXPECT_TRUE(r.error().starts_with("بيانات غير صالحة: ")) << r.error();
        // The tree would also show a leftover company.tmp, so an abandoned save has to remove what
        // it wrote.
        EXPECT_EQ(tree(f.base()), before) << bad.size();
    }
    // The same shape and size but valid, to show that the large path does save and not merely
    // refuse.
    std::string big_ok = "[" + std::string(3 << 20, ' ') + "1]";
    ASSERT_TRUE(db_save(f.dir, f.lock, big_ok).ok());
    EXPECT_EQ(db_load(f.dir).release_value(), json(big_ok));
}

TEST(CompanyDb, BrokenFileFallsBackToThePreviousCopyAndKeepsIt) {
    DataFolder f("db-broken");
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":1})").ok());
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":2})").ok());
    auto db = f.active() / "company.brs";
    auto bak = f.active() / "company.brs.bak";
    auto good_bak = slurp(bak);
    auto broken = slurp(db);
    // Bytes 16 to 22 hold the encrypted 7-byte text, so byte 20 damages the text and leaves the
    // magic and nonce alone. The file still looks like a container and fails on the tag.
    broken[20] ^= 0x40;
    spit(db, broken);

    EXPECT_EQ(db_load(f.dir).release_value(), json(R"({"v":1})"));
    EXPECT_EQ(slurp(db), broken);  // the copy is not put back by the load
    // The next save must not copy the broken file over the only good copy.
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":3})").ok());
    // The previous copy still holds version 1. Had the save moved the broken file into its place,
    // a crash during that save could have left nothing that opens.
    EXPECT_EQ(slurp(bak), good_bak);
    EXPECT_EQ(db_load(f.dir).release_value(), json(R"({"v":3})"));
    // Once the current file opens again, saves keep the previous copy as usual.
    auto v3 = slurp(db);
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":4})").ok());
    EXPECT_EQ(slurp(bak), v3);

    // Both broken: the previous copy's failure. No previous copy: the file's own failure.
    spit(db, broken);
    spit(bak, "BRS1" + std::string(40, 'x'));
    EXPECT_EQ(error_of(db_load(f.dir)), decrypt_msg);
    // The broken database alone would give decrypt_msg, so format_msg here shows that the error
    // reported is that of the previous copy. It also shows that plain bytes are not taken as a
    // database.
    spit(bak, "plain");
    EXPECT_EQ(error_of(db_load(f.dir)), format_msg);
    fs::remove(bak);
    EXPECT_EQ(error_of(db_load(f.dir)), decrypt_msg);
}

TEST(CompanyDb, LostKeyStopsLoadAndSave) {
    DataFolder f("db-lost-key");
    ASSERT_TRUE(db_save(f.dir, f.lock, "{}").ok());
    fs::remove(f.base() / "key.dpapi");
    auto before = tree(f.base());
    EXPECT_EQ(error_of(db_load(f.dir)), key_missing_msg);
    EXPECT_EQ(error_of(db_save(f.dir, f.lock, R"({"new":1})")), key_missing_msg);
    // Listing works without the key, since it needs just names, sizes and times. Opening a listed
    // snapshot does need it.
    auto listed = snapshots_list(f.dir);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(error_of(snapshot_read(f.dir, listed[0]["name"].get<std::string>())), key_missing_msg);
    // None of the refused calls may write, neither a new key nor a temporary file.
    EXPECT_EQ(tree(f.base()), before);

    // The same in a profile: the data of the profile is not given up for a fresh key.
    DataFolder g("db-lost-key-profile");
    // Making g also moved the user key path into its folder, so f is not used past this point. The
    // key lies in the base folder while the sealed data lies in the profile, so the search has to
    // reach into profiles.
    g.use_profile("acct");
    ASSERT_TRUE(db_save(g.dir, g.lock, "{}").ok());
    fs::remove(g.base() / "key.dpapi");
    EXPECT_EQ(error_of(db_save(g.dir, g.lock, R"({"new":1})")), key_missing_msg);
    EXPECT_EQ(error_of(db_load(g.dir)), key_missing_msg);
    EXPECT_FALSE(fs::exists(g.base() / "key.dpapi"));
}

TEST(CompanyDb, CopyAndSnapshotFailuresNeverFailASave) {
    DataFolder f("db-copy-fail");
    FaultDisk disk;
    // Saved without failures, so that the next save has an earlier file it would want to keep.
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":1})", disk).ok());
    // No link and no copy for the previous copy, no folder for the snapshot of a new day.
    disk.fault = [](std::string_view op, const fs::path& p) {
        // With links refused, the copy has to be written, and it fails next. company.brs.tmp is
        // the temporary name of company.brs.bak, while the database goes through company.tmp and
        // so still saves.
        if (op == "link") return EPERM;
        if (op == "write" && p.filename() == "company.brs.tmp") return ENOSPC;
        if (op == "make_dir" || (op == "write" && p.parent_path().filename() == "backups")) return EACCES;
        return 0;
    };
    // Without the folder and one day later, the save has to make both the folder and a new
    // snapshot, and each attempt is refused.
    fs::remove_all(f.active() / "backups");
    disk.clock += 86400;
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":2})", disk).ok());
    EXPECT_EQ(db_load(f.dir, disk).release_value(), json(R"({"v":2})"));
    EXPECT_FALSE(fs::exists(f.active() / "company.brs.bak"));
    EXPECT_FALSE(fs::exists(f.active() / "backups"));

    // The folder is there but the copy cannot be written: no partial snapshot under its real name,
    // and the next save of the day makes it.
    fs::create_directories(f.active() / "backups");
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":3})", disk).ok());
    // The failed copy may leave a temporary file, but nothing that is listed as a snapshot.
    EXPECT_TRUE(snapshots_list(f.dir, disk).empty());
    // An empty function makes the disk answer 0 for each call, so it works normally again.
    disk.fault = nullptr;
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":4})", disk).ok());
    auto list = snapshots_list(f.dir, disk);
    ASSERT_EQ(list.size(), 1u);
    // The snapshot holds version 4 although versions 2 and 3 were saved that day: it comes from
    // the first save that manages to write it.
    EXPECT_EQ(snapshot_read(f.dir, list[0]["name"].get<std::string>(), disk).release_value(), json(R"({"v":4})"));
}

TEST(CompanyDb, LoadHooksRunAfterASuccessfulLoadOnly) {
    // Static, because the hook stays registered after this test and must not point at locals that
    // are gone.
    static std::vector<std::pair<fs::path, fs::path>> calls;
    static fs::path watched;
    add_db_load_hook([](const fs::path& base, const fs::path& active) {
        // Loads made by other tests reach this hook too, so it counts just those of the watched
        // base folder.
        if (base == watched) calls.emplace_back(base, active);
    });
    DataFolder f("db-hooks");
    watched = f.base();
    f.use_profile("acct");
    ASSERT_TRUE(db_load(f.dir).ok());  // no database yet still counts
    ASSERT_TRUE(db_save(f.dir, f.lock, "[]").ok());
    ASSERT_TRUE(db_load(f.dir).ok());
    // One call for the load that found no database and one for the load after the save. The failed
    // load below must not add a third.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].second, f.active());
    spit(f.active() / "company.brs", "BRS1" + std::string(40, 'x'));
    ASSERT_FALSE(db_load(f.dir).ok());
    EXPECT_EQ(calls.size(), 2u);
    // An empty path matches no test's folder, so the hook stays quiet in the tests that follow.
    watched.clear();
}

// ---------------------------------------------------------------- snapshots

TEST(Snapshots, DayNumberTable) {
    // The day is (seconds + 10800) / 86400, with times before 1970 giving 0. So 75599 + 10800 =
    // 86399 is still day 0, 75600 + 10800 = 86400 starts day 1, and 1798664400 + 10800 = 20818 *
    // 86400 starts day 20818.
    const std::pair<int64_t, uint64_t> cases[] = {
        {-86400 * 3, 0},          // a clock before 1970
        {-1, 0},
        {0, 0},
        {75599, 0},               // 1970-01-01 20:59:59Z
        {75600, 1},               // 21:00:00Z is midnight at UTC+3
        {1798664399, 20817},      // 2026-12-30 20:59:59Z
        {1798664400, 20818},      // 2026-12-30 21:00:00Z
    };
    for (auto [secs, day] : cases) EXPECT_EQ(snapshot_day(secs), day) << secs;
    EXPECT_EQ(snapshot_name(20818), "company-20818.brs");

    // A part that is not wholly a number, or too large for 64 bits, gives 0 and not an error. A
    // leading plus is accepted, so "+7" is 7.
    const std::pair<const char*, uint64_t> numbers[] = {
        {"company-20818.brs", 20818}, {"company-+7.brs", 7}, {"company-x.brs", 0}, {"company-.brs", 0},
        {"company-99999999999999999999.brs", 0}, {"company-1a.brs", 0}};
    for (auto [name, n] : numbers) EXPECT_EQ(snapshot_number(name), n) << name;
    // The name test is stricter about case and text than about digits: "Company-" and a name that
    // is not valid UTF-8 are refused.
    EXPECT_TRUE(is_snapshot_name("company-1.brs"));
    EXPECT_FALSE(is_snapshot_name("company-1.tmp"));
    EXPECT_FALSE(is_snapshot_name("Company-1.brs"));
    EXPECT_FALSE(is_snapshot_name("company-\xff.brs"));
}

TEST(Snapshots, SavesAcrossTheDayBoundary) {
    DataFolder f("snap-boundary");
    FaultDisk disk;
    // One second before midnight at UTC+3. The two saves are a second apart and must still give
    // two snapshots.
    disk.clock = 1798664399;
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"at":"20:59:59"})", disk).ok());
    disk.clock = 1798664400;
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"at":"21:00:00"})", disk).ok());
    auto list = snapshots_list(f.dir, disk);
    ASSERT_EQ(list.size(), 2u);
    // The list runs from the newest day to the oldest.
    EXPECT_EQ(list[0]["name"], "company-20818.brs");
    EXPECT_EQ(list[1]["name"], "company-20817.brs");
    EXPECT_EQ(snapshot_read(f.dir, "company-20817.brs", disk).release_value(), json(R"({"at":"20:59:59"})"));
    EXPECT_EQ(snapshot_read(f.dir, "company-20818.brs", disk).release_value(), json(R"({"at":"21:00:00"})"));
    // The size is that of the sealed file on disk, not of the text inside it.
    EXPECT_EQ(list[0]["size"], fs::file_size(f.active() / "backups" / "company-20818.brs"));
    EXPECT_TRUE(list[0]["at"].is_number_unsigned());
}

TEST(Snapshots, EightDaysKeepSevenAndStrayNamesGoFirst) {
    DataFolder f("snap-seven");
    FaultDisk disk;
    fs::create_directories(f.active() / "backups");
    // This name has the prefix and extension of a snapshot but no number, so it counts as number 0
    // and sorts as the oldest.
    spit(f.active() / "backups" / "company-x.brs", "stray");
    spit(f.active() / "backups" / "notes.txt", "not a snapshot");
    spit(f.active() / "backups" / "company-3.tmp", "left by a crash");
    const int64_t day0 = 1'700'000'000;
    // After the seventh save there are 7 real snapshots and the stray, 8 in all, so the stray
    // goes. The eighth save makes 8 again and day 0 goes, leaving days 1 to 7.
    for (int d = 0; d < 8; ++d) {
        disk.clock = day0 + d * 86400;
        ASSERT_TRUE(db_save(f.dir, f.lock, "{\"day\":" + std::to_string(d) + "}", disk).ok());
    }
    auto list = snapshots_list(f.dir, disk);
    ASSERT_EQ(list.size(), 7u);
    // Day 0's snapshot went second, after the stray name that counts as number 0.
    for (int i = 0; i < 7; ++i) {
        // The newest comes first: i = 0 is day 7 and i = 6 is day 1.
        auto name = snapshot_name(snapshot_day(day0 + (7 - i) * 86400));
        EXPECT_EQ(list[i]["name"], name);
        EXPECT_EQ(snapshot_read(f.dir, name, disk).release_value(), json("{\"day\":" + std::to_string(7 - i) + "}"));
    }
    EXPECT_FALSE(fs::exists(f.active() / "backups" / "company-x.brs"));
    // Clearing up takes the leftover temporary file but leaves notes.txt, which has neither the
    // prefix nor the extension of a snapshot.
    EXPECT_FALSE(fs::exists(f.active() / "backups" / "company-3.tmp"));
    EXPECT_TRUE(fs::exists(f.active() / "backups" / "notes.txt"));
}

TEST(Snapshots, ListAndReadRefuseWhatIsNotListed) {
    DataFolder f("snap-read");
    // No backups folder yet gives an empty array, so a caller needs no special case before the
    // first save.
    EXPECT_EQ(snapshots_list(f.dir), json::array());
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"v":1})").ok());
    auto name = snapshots_list(f.dir)[0]["name"].get<std::string>();
    // These names climb out of the folder, lack the prefix, are empty or differ in case. They get
    // the same answer as a snapshot that does not exist, so a name cannot be used to reach other
    // files.
    for (const char* bad : {"../company.brs", "company.brs", "backups/x", "", "COMPANY-1.brs"}) {
        auto r = snapshot_read(f.dir, bad);
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error(), "النسخة غير موجودة") << bad;
    }

    // A snapshot dated before 1970 is not listed; a damaged one fails to open.
    auto old = f.active() / "backups" / "company-5.brs";
    spit(old, "BRS1" + std::string(40, 'x'));
    // Both times are 100 seconds before 1970. The list gives times as unsigned numbers, which
    // cannot hold this one.
    struct timespec times[2] = {{-100, 0}, {-100, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    auto list = snapshots_list(f.dir);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], name);
    // Left out of the list but with a proper name, so it can still be asked for and fails on its
    // contents.
    EXPECT_EQ(error_of(snapshot_read(f.dir, "company-5.brs")), decrypt_msg);
    // Sealed under the folder's real key, so it decrypts and passes the tag check. Only the UTF-8
    // check is left to refuse it.
    spit(old, encrypt_data(load_or_create_data_key(f.base()).release_value(), "\xff").release_value());
    EXPECT_EQ(error_of(snapshot_read(f.dir, "company-5.brs")), "النسخة ليست نصاً صالحاً");
}

// ---------------------------------------------------------------- the JSON check of a save

TEST(JsonCheck, GrammarTable) {
    // The less obvious cases: 5000 nested arrays are accepted, so depth alone is no reason to
    // refuse. Surrogate escapes must come as a high and low pair, and a raw tab inside a string is
    // refused though it is fine between values. The "[1]" with a zero byte is built with its
    // length, since a plain literal would end at the zero and pass as valid.
    const std::pair<std::string, bool> cases[] = {
        {"{}", true}, {"[]", true}, {" \t\r\n{ } \n", true}, {"0", true}, {"-0.5e+10", true}, {"\"\"", true},
        {"null", true}, {"true", true}, {"false", true}, {R"({"a":[1,{"b":null}],"c":"\u0634\ud83d\ude00"})", true},
        {R"(["\"\\\/\b\f\n\r\t"])", true}, {"[1E5,2e-3,0.0]", true}, {"\"شركة\"", true},
        {std::string(5000, '[') + std::string(5000, ']'), true},
        {"", false}, {" ", false}, {"{", false}, {"}", false}, {"[1,]", false}, {"{\"a\":1,}", false},
        {"{\"a\"}", false}, {"{\"a\" 1}", false}, {"{a:1}", false}, {"{1:2}", false}, {"[1 2]", false},
        {"{} {}", false}, {"01", false}, {"-", false}, {"1.", false}, {".5", false}, {"1e", false}, {"+1", false},
        {"tru", false}, {"nul", false}, {"True", false}, {"NaN", false}, {"[\"a\tb\"]", false},
        {"\"\\x\"", false}, {"\"\\u12\"", false}, {"\"\\ud800\"", false}, {"\"\\udc00\"", false},
        {"\"\\ud800\\u0041\"", false}, {"\"abc", false}, {"\"\xff\"", false}, {std::string("[1]\0", 4), false},
        {"// c\n{}", false}, {"{\"a\":1}x", false}, {std::string(5000, '[') + std::string(4999, ']'), false},
    };
    for (const auto& [text, good] : cases) {
        auto r = check_json(text);
        // Cut to 60 bytes so that a failing deep case does not print thousands of brackets.
        EXPECT_EQ(r.ok(), good) << text.substr(0, 60);
        if (!r.ok()) {
            EXPECT_TRUE(r.error().starts_with("بيانات غير صالحة: ")) << r.error();
        }
    }
    // The comma before the closing bracket is on the third line, and the message has to count the
    // line breaks to say so.
    auto where = check_json("{\n  \"a\": [1,\n  2,]\n}");
    ASSERT_FALSE(where.ok());
    EXPECT_NE(where.error().find("line 3"), std::string::npos) << where.error();
}

TEST(JsonCheck, AgreesWithAFullParserOnDamagedDocuments) {
    // Every kind of byte damage to a realistic document, judged by nlohmann's parser as well.
    const std::string doc =
        R"({"settings":{"name":"مؤسسة \"البناء\"","vat":15.0,"logo":null},"items":[{"id":"a1","qty":-2.5e3,)"
        R"("tags":["خرسانة","\u0041\ud83d\ude00"],"ok":true},{"id":"b2","qty":0,"parts":{}},[],"\\\/"]})";
    // The untouched document must pass first, so that refusals later come from the damage.
    ASSERT_TRUE(check_json(doc).ok());
    // A fixed seed makes the same damaged texts on each run, so a disagreement can be reproduced.
    std::mt19937 rng(7);
    // Mostly characters that mean something in JSON, with a control byte, the two bytes of an
    // Arabic letter and 0xff added, so edits often land near valid text or break UTF-8.
    const std::string alphabet = "{}[]:,\"\\ 0123456789.eE+-tfnulrsa\x01\xd8\xa8\xff";
    int disagreements = 0, checked = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string t = doc;
        // One to three edits may still leave valid JSON, so neither answer is expected in advance.
        // The test asks only that both parsers give the same one.
        int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % t.size();
            switch (rng() % 3) {
                case 0: t[at] = alphabet[rng() % alphabet.size()]; break;
                case 1: t.erase(at, 1 + rng() % 3); break;
                default: t.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            }
            // The next edit takes a remainder by the length, which must not be zero.
            if (t.empty()) t = "x";
        }
        bool ours = check_json(t).ok();
        bool theirs = json::accept(t);
        ++checked;
        // Disagreements are counted in full, but no more than the first five are printed.
        if (ours != theirs && ++disagreements <= 5) ADD_FAILURE() << (ours ? "accepted: " : "refused: ") << t;
    }
    EXPECT_EQ(disagreements, 0) << "of " << checked;
}

TEST(PosixDiskWrite, PiecesMakeTheFileOneWriteMakes) {
    DataFolder f("write-pieces");
    auto file = f.base() / "f.bin";
    // A piece is at most 2^18 = 262144 bytes, so the sizes lie just below, on and above one piece,
    // then three pieces and 5 bytes.
    for (size_t size : {size_t{0}, size_t{1}, (size_t{1} << 18) - 1, size_t{1} << 18, (size_t{1} << 18) + 1,
                        (size_t{3} << 18) + 5}) {
        std::string bytes(size, '\0');
        // 131 is odd, so the pattern runs through all 256 byte values, zero included, before it
        // repeats.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + 7);
        size_t given = 0, calls = 0;
        auto r = real_disk().write_pieces(file, size, [&](unsigned char* out, size_t n) {
            // The callback has to fill exactly n bytes and keep its own place in the source, as it
            // is told the length but not the offset.
            std::memcpy(out, bytes.data() + given, n);
            given += n;
            ++calls;
            return true;
        });
        ASSERT_TRUE(r.ok()) << size;
        EXPECT_EQ(given, size);
        EXPECT_EQ(slurp(file), bytes) << size;
        // The size divided by 2^18 and rounded up: 0 bytes make no call, 262144 make one, 262145
        // make two and 3 * 262144 + 5 make four.
        EXPECT_EQ(calls, (size + (size_t{1} << 18) - 1) >> 18) << size;  // never all at once
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // Pieces that stop coming: the write fails and says so, the file is not passed off as whole.
    auto stopped = real_disk().write_pieces(file, size_t{3} << 18, [calls = 0](unsigned char* out, size_t n) mutable {
        std::memset(out, 'x', n);
        return ++calls < 2;
    });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error(), ECANCELED);
    // Just the first piece is in the file. The short file stays under its name, so a caller must
    // go by the error and not by the file being there.
    EXPECT_EQ(fs::file_size(file), size_t{1} << 18);
    EXPECT_EQ(real_disk().write_pieces(f.base() / "none" / "f.bin", 1, [](unsigned char*, size_t) { return true; }).error(),
              ENOENT);
}

TEST(PosixDiskRead, ReadsWholeFilesOfEverySize) {
    DataFolder f("read-sizes");
    for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{65537}, size_t{3} << 20}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + 7);
        spit(f.base() / "f.bin", bytes);
        auto r = real_disk().read(f.base() / "f.bin");
        ASSERT_TRUE(r.ok()) << size;
        EXPECT_EQ(*r, bytes) << size;
        std::string head;
        // Up to 16 bytes go into head and the rest is returned, the same split that open_container
        // takes. A 1-byte file gives a 1-byte head and an empty rest.
        auto rest = real_disk().read_split(f.base() / "f.bin", head, 16);
        ASSERT_TRUE(rest.ok()) << size;
        EXPECT_EQ(head.size(), std::min<size_t>(16, size)) << size;
        EXPECT_EQ(head + *rest, bytes) << size;
    }
    std::string head;
    // This file reports a size of 0 although it has content, so the read must go on to the end and
    // not stop at the reported size.
    auto proc_rest = real_disk().read_split("/proc/self/status", head, 16);
    ASSERT_TRUE(proc_rest.ok());
    EXPECT_EQ(head.size(), 16u);
    EXPECT_NE((head + *proc_rest).find("Name:"), std::string::npos);
    // Opening a folder for reading succeeds on Linux and the read itself fails, so the error has
    // to be carried from there.
    EXPECT_EQ(real_disk().read_split(f.base(), head, 16).error(), EISDIR);
    // A file whose size says nothing: read to its end all the same.
    auto proc = real_disk().read("/proc/self/status");
    ASSERT_TRUE(proc.ok());
    EXPECT_NE(proc->find("Name:"), std::string::npos);
    EXPECT_EQ(real_disk().read(f.base() / "none").error(), ENOENT);
    EXPECT_EQ(real_disk().read(f.base()).error(), EISDIR);
}
