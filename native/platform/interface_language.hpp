#pragma once
// The language the page shows, as it told the native side (set_lang): the few texts the native side
// shows by itself (dialog filters, helper programs' failures) follow it.
#include <atomic>

namespace brs::platform {

enum class Language { Arabic, English };

inline std::atomic<Language>& interface_language_slot() {
    static std::atomic<Language> lang{Language::Arabic};
    return lang;
}
inline void set_interface_language(Language l) { interface_language_slot().store(l); }
inline bool interface_is_english() { return interface_language_slot().load() == Language::English; }

}  // namespace brs::platform
