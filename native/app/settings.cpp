/*
 * Reads the environment on each load_settings call, so later changes to a variable do not reach
 * the Settings already returned.
 */
#include "app/settings.hpp"

#include <cstdlib>

namespace brs {
namespace {

std::string env_or(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable set to empty text counts as unset and gives the fallback.
    return v && *v ? std::string(v) : std::string(fallback);
}

}  // namespace

Settings load_settings() {
    return Settings{
        .app_id = env_or("BRS_APP_ID", "com.brisotane.desktop"),
        .service_origin = env_or("BRS_SERVICE_ORIGIN", "https://brisotane.com"),
        .terms_next = env_or("BRS_TERMS_NEXT", "/brisotane/account.php"),
        .google_client_id = env_or("BRS_GOOGLE_CLIENT_ID", ""),
        .google_auth_url = env_or("BRS_GOOGLE_AUTH_URL", "https://accounts.google.com/o/oauth2/v2/auth"),
    };
}

}  // namespace brs
