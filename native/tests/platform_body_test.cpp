// Request bodies read to their end whatever size the page announced.
#include <gtest/gtest.h>

#include <string>

#include <gio/gio.h>

#include "platform/gtk/body_stream.hpp"

namespace {

// Byte i is (i * 7 + 3) mod 256, so the text starts 3, 10, 17 and runs through all 256 values,
// zero included, before it repeats.
std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 255);
    return s;
}

// The stream gets its own copy of the bytes and frees it with g_free, so it does not depend on
// `bytes` staying alive.
GInputStream* memory_stream(const std::string& bytes) {
    return g_memory_input_stream_new_from_data(g_memdup2(bytes.data(), bytes.size()), bytes.size(), g_free);
}

TEST(BodyRead, AnnouncedSizeOnlyMakesRoom) {
    struct Case {
        size_t size;
        size_t announced;
    };
    const size_t big = 5u * 1024 * 1024 + 12345;  // past the huge-page rounding and many reads
    // In the last case ten bytes are announced as 64 MiB, and the text may keep at most 2 * 10 +
    // 65536 + 64 = 65620 bytes of room.
    for (Case c : {Case{0, 0}, Case{0, 100}, Case{1, 1}, Case{70000, 0}, Case{big, 0}, Case{big, big},
                   Case{big, big - 1}, Case{big, 65536}, Case{big, 3 * big}, Case{10, 64u << 20}}) {
        std::string bytes = pattern(c.size);
        for (bool ours : {false, true}) {
            GInputStream* in = ours ? brs::gtk::body_stream_new(bytes) : memory_stream(bytes);
            std::string got = brs::gtk::read_stream(in, c.announced);
            g_object_unref(in);
            EXPECT_EQ(got.size(), c.size) << c.size << " announced as " << c.announced;
            EXPECT_TRUE(got == bytes) << c.size << " announced as " << c.announced;
            // Room made for more than came is given back.
            EXPECT_LE(got.capacity(), 2 * c.size + (1 << 16) + 64) << c.size << " announced as " << c.announced;
        }
    }
}

}  // namespace
