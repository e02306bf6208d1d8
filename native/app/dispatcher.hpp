#pragma once
#include <functional>

#include "app/command_table.hpp"
#include "app/host.hpp"
#include "app/states.hpp"

namespace brs {

using Reply = std::function<void(Answer)>;

// Answers one invoke exactly once. A sync command answers before dispatch returns; a task answers
// from a runtime thread (the transport moves the answer to wherever it must be delivered).
// Unknown commands and bad arguments are answered with a text naming the command and the key.
void dispatch(const CommandTable& table, States& states, Host& host, Invoke invoke, Reply reply);

}  // namespace brs
