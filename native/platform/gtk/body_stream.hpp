#pragma once
// A response body that gives its memory back while WebKit reads it: WebKit copies a scheme response
// into its own buffers faster than the page takes it, so holding the whole answer until the end would
// keep two copies of a large file at once.
#include <string>

#include <gio/gio.h>

namespace brs::gtk {

// Takes the bytes over; pages already read are returned to the system. Forward reading only.
GInputStream* body_stream_new(std::string bytes);

// A request body read to its end. `expected` (0 when unknown) only makes room for that many bytes at once;
// more or fewer bytes are read all the same.
std::string read_stream(GInputStream* stream, size_t expected);

}  // namespace brs::gtk
