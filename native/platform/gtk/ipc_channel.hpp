#pragma once
// The invoke channel of the main web view: JSON commands over the "ipc" message handler, raw bodies and
// binary answers over ipc://localhost/<command>. Both refuse invokes without the per-start key and
// invokes that do not come from the app's page.
#include <string>

#include <webkit2/webkit2.h>

#include "app/command_table.hpp"
#include "app/host.hpp"
#include "app/states.hpp"

namespace brs::gtk {

inline constexpr const char* ipc_scheme = "ipc";

class IpcChannel {
public:
    IpcChannel(std::string key, std::string origin, const CommandTable& table, States& states, Host& host);

    // Registers the "ipc" handler on the view's content manager; invokes are taken from `view` only.
    void attach(WebKitWebView* view, WebKitUserContentManager* manager);
    void serve_scheme(WebKitURISchemeRequest* request);

    const std::string& key() const { return m_key; }
    const std::string& origin() const { return m_origin; }
    // The view is ours and shows the app's page (not some other origin it was tricked into).
    bool trusted(WebKitWebView* view) const;

private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                               gpointer self);

    std::string m_key;
    std::string m_origin;
    const CommandTable& m_table;
    States& m_states;
    Host& m_host;
    WebKitWebView* m_view = nullptr;
};

// Answers a reply-capable script message with a JSON value (on the main thread).
void reply_json(WebKitScriptMessageReply* reply, JSCContext* context, const json& value);
void reply_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& json_text);
// The page's envelope of a dispatched answer: {"ok":true,"value":...} or {"ok":false,"error":...}.
std::string answer_text(const Answer& a);
// The message as JSON, or null when it is not representable.
json message_json(JSCValue* message);

}  // namespace brs::gtk
