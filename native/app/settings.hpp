#pragma once
// Deployment settings: fixed defaults, each overridable from the environment for tests and other deployments.
#include <string>

namespace brs {

struct Settings {
    std::string app_id;             // BRS_APP_ID, names the data and configuration folders
    std::string service_origin;     // BRS_SERVICE_ORIGIN, trailing "/" removed by the setup step
    std::string terms_next;         // BRS_TERMS_NEXT, the site page shown after the terms are accepted
    std::string google_client_id;   // BRS_GOOGLE_CLIENT_ID
    std::string google_auth_url;    // BRS_GOOGLE_AUTH_URL, Google's OAuth 2.0 authorization endpoint
};

Settings load_settings();

}  // namespace brs
