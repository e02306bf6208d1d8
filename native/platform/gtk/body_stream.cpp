#include "platform/gtk/body_stream.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Returned in steps of at least this much, so a small answer never makes a system call.
constexpr size_t release_step = 1 << 20;

struct BodyStream {
    GInputStream parent;
    std::string* bytes;
    size_t pos;
    size_t released;  // bytes at the front whose pages were handed back
};

struct BodyStreamClass {
    GInputStreamClass parent_class;
};

G_DEFINE_TYPE(BodyStream, brs_body_stream, G_TYPE_INPUT_STREAM)

void release_read_pages(BodyStream* s) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto base = reinterpret_cast<uintptr_t>(s->bytes->data());
    uintptr_t from = (base + s->released + page - 1) & ~(page - 1);
    uintptr_t to = (base + s->pos) & ~(page - 1);
    if (to < from + release_step) return;
    // The pages lie inside the string's own allocation and are never read again; the allocator may
    // write into them later, which gives it fresh zeroed pages.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    s->released = to - base;
}

gssize body_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
    auto* s = reinterpret_cast<BodyStream*>(stream);
    if (!s->bytes) return 0;
    size_t n = std::min<size_t>(count, s->bytes->size() - s->pos);
    std::memcpy(buffer, s->bytes->data() + s->pos, n);
    s->pos += n;
    release_read_pages(s);
    return static_cast<gssize>(n);
}

gssize body_skip(GInputStream* stream, gsize count, GCancellable*, GError**) {
    auto* s = reinterpret_cast<BodyStream*>(stream);
    if (!s->bytes) return 0;
    size_t n = std::min<size_t>(count, s->bytes->size() - s->pos);
    s->pos += n;
    release_read_pages(s);
    return static_cast<gssize>(n);
}

void drop_bytes(BodyStream* s) {
    delete s->bytes;
    s->bytes = nullptr;
}

gboolean body_close(GInputStream* stream, GCancellable*, GError**) {
    drop_bytes(reinterpret_cast<BodyStream*>(stream));
    return TRUE;
}

// Answered at once, as a memory stream does: the data is already here, no thread is needed.
void body_read_async(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                     GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(stream, cancellable, callback, data);
    g_task_return_int(task, body_read(stream, buffer, count, cancellable, nullptr));
    g_object_unref(task);
}

gssize body_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
    return g_task_propagate_int(G_TASK(result), error);
}

void body_finalize(GObject* object) {
    drop_bytes(reinterpret_cast<BodyStream*>(object));
    G_OBJECT_CLASS(brs_body_stream_parent_class)->finalize(object);
}

void brs_body_stream_class_init(BodyStreamClass* c) {
    G_OBJECT_CLASS(c)->finalize = body_finalize;
    GInputStreamClass* in = G_INPUT_STREAM_CLASS(c);
    in->read_fn = body_read;
    in->skip = body_skip;
    in->close_fn = body_close;
    in->read_async = body_read_async;
    in->read_finish = body_read_finish;
}

void brs_body_stream_init(BodyStream* s) {
    s->bytes = nullptr;
    s->pos = 0;
    s->released = 0;
}

// Room for `more` bytes after the body's end. Large bodies grow into memory the kernel may back with
// huge pages: faulting tens of megabytes in 4 KiB pages costs about as much as receiving them.
void make_room(std::string& body, size_t used, size_t more) {
    if (body.size() - used >= more) return;
    size_t want = std::max(used + more, body.size() * 2);
    std::string grown;
    grown.reserve(want);
    constexpr size_t huge = size_t{2} << 20;
    if (want >= 2 * huge) {
        auto begin = (reinterpret_cast<uintptr_t>(grown.data()) + huge - 1) & ~(huge - 1);
        auto end = (reinterpret_cast<uintptr_t>(grown.data()) + want) & ~(huge - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    grown.append(body.data(), used);
    grown.resize(want);
    body = std::move(grown);
}

}  // namespace

namespace brs::gtk {

std::string read_stream(GInputStream* stream, size_t expected) {
    constexpr size_t chunk = 1 << 16;
    std::string body;
    size_t used = 0;
    // Growing by doubling would fill and copy about three times a large body; with its size known, its
    // room is made once. One byte past the expected end, so the read that finds the end needs no more.
    if (expected) make_room(body, 0, expected + 1);
    for (;;) {
        if (used == body.size()) make_room(body, used, chunk);
        gssize n = g_input_stream_read(stream, body.data() + used, body.size() - used, nullptr, nullptr);
        if (n <= 0) break;
        used += static_cast<size_t>(n);
    }
    body.resize(used);
    // Room made for a size larger than what came is not kept.
    if (body.capacity() - used > used + chunk) body.shrink_to_fit();
    return body;
}

GInputStream* body_stream_new(std::string bytes) {
    auto* s = static_cast<BodyStream*>(g_object_new(brs_body_stream_get_type(), nullptr));
    s->bytes = new std::string(std::move(bytes));
    return G_INPUT_STREAM(s);
}

}  // namespace brs::gtk
