#include "app/setup.hpp"

#include <cstdio>
#include <cstdlib>

#include "app/open_arg.hpp"
#include "cloud/http_client.hpp"
#include "cloud/secrets.hpp"
#include "platform/folders.hpp"
#include "storage/disk.hpp"

namespace brs {

std::string without_trailing_slashes(std::string origin) {
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    return origin;
}

Result<void, std::string> setup(States& states, const Settings& settings, const std::vector<std::string>& args) {
    auto folder = platform::data_folder(settings.app_id);
    if (!folder) return fail(std::string("لم يُعرف مجلد بيانات المستخدم"));
    // Created private to the user, like every folder the data store makes inside it.
    if (auto made = storage::make_dirs(storage::real_disk(), *folder); !made.ok())
        return fail(folder->string() + ": " + storage::error_text(made.error()));
    std::error_code ec;

    std::string origin = without_trailing_slashes(settings.service_origin);

    // The client's settings are fixed, so failing to build it is a fault of the program itself.
    auto http = HttpClient::create(default_http_options());
    if (!http) {
        std::fprintf(stderr, "http client: %s\n", http.error().c_str());
        std::exit(101);
    }

    auto cloud = std::make_unique<CloudState>();
    cloud->data_dir = *folder;
    cloud->origin = origin;
    cloud->terms_next = settings.terms_next;
    cloud->google_client_id = settings.google_client_id;
    cloud->google_auth_url = settings.google_auth_url;
    cloud->http = http.release_value();
    cloud->session.secrets = load_credentials(*folder);

    states.cloud = std::move(cloud);
    states.dir = std::make_unique<DataDir>();
    states.dir->base = *folder;
    // Claimed at start, so a second copy on the same data refuses its saves instead of racing ours.
    states.dir->writer.claim(*folder);
    states.lock = std::make_unique<DataLock>();
    states.picked = std::make_unique<Picked>();
    states.pending = std::make_unique<PendingOpen>();
    states.dirs = std::make_unique<TenderDirs>();

    std::filesystem::path cwd = std::filesystem::current_path(ec);
    capture_open_arg(states, args, ec ? std::filesystem::path() : cwd);
    return {};
}

}  // namespace brs
