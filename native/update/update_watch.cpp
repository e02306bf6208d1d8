// PLACEHOLDER until the update hand-over lands: the updates module replaces this whole file.
// It touches nothing, so an "--update-watch" start ends quietly as the entry expects.
#include "update/update_watch.hpp"

namespace brs {

int run_update_watch(const std::string&, const std::string&, const std::string&) { return 0; }

}  // namespace brs
