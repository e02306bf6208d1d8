// Signing and sending a 35 MiB analysis body to the fake service on loopback, against the floor of
// hashing and signing the same bytes and posting them plainly to the same endpoint, in the same run.
// Peak memory of each side is measured in a child process of its own (this program started again).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cloud/analysis.hpp"
#include "cloud/encoding.hpp"
#include "cloud/http_client.hpp"
#include "cloud/identity.hpp"
#include "cloud/signed_request.hpp"
#include "platform/protect.hpp"
#include "tests/cloud_fake.hpp"

using namespace brs;
using namespace brs::cloud;

namespace {

constexpr size_t body_size = analysis_body_limit;
constexpr const char* path = "/api/desktop/v1/analyze/pdf";
constexpr int memory_rounds = 4;

std::string make_body() {
    std::string head = "{\"pdf_file\":{\"data\":\"JVBER", tail = "\"}}";
    std::string body;
    body.reserve(body_size);  // one allocation: the measured copies are the program's, not the builder's
    body = head;
    body.append(body_size - head.size() - tail.size(), 'A');
    body += tail;
    return body;
}

// Changed in one byte a round, so no two rounds sign the same text and the duplicate guard stays out.
void touch(std::string& body, int64_t round) { body[40 + static_cast<size_t>(round) % 1000] = static_cast<char>('B' + round % 20); }

SigningKey bench_key() {
    return signing_key_from_seed(std::string(32, '\x07')).value();
}

std::unique_ptr<CloudState> bench_cloud(const std::string& origin) {
    auto c = std::make_unique<CloudState>();
    c->origin = origin;
    c->http = HttpClient::create(default_http_options()).release_value();
    return c;
}

// The program's way: signed_request with the body moved in and handed back.
void program_round(CloudState& cloud, const SigningKey& key, std::string& body, int64_t round) {
    touch(body, round);
    ServiceRequest r{"POST", path, std::move(body), "application/json", std::nullopt, "new"};
    auto answer = signed_request(cloud, r, key);
    body = std::move(r.body);
    if (!answer && answer.error().code == "offline") std::abort();
    benchmark::DoNotOptimize(answer);
}

// The floor: the digest and the signature the request needs, and a plain POST of the same bytes.
void floor_round(HttpClient& http, const std::string& origin, const SigningKey& key, std::string& body, int64_t round) {
    touch(body, round);
    auto text = signing_string("POST", path, 1767000000 + static_cast<uint64_t>(round), body);
    auto signature = base64_encode(key.sign(text));
    HttpRequest r;
    r.method = "POST";
    r.url = origin + path;
    r.headers = {{"X-Signature", signature}, {"Content-Type", "application/json"}};
    r.body = std::move(body);
    auto answer = http.send(r);
    body = std::move(r.body);
    if (!answer) std::abort();
    benchmark::DoNotOptimize(answer);
}

std::unique_ptr<testing::FakeService> fake;
double program_ms = 0, floor_ms = 0;

void BM_SignedRequest(benchmark::State& state) {
    auto cloud = bench_cloud(fake->origin());
    auto key = bench_key();
    std::string body = make_body();
    int64_t round = 0;
    for (auto _ : state) program_round(*cloud, key, body, round++);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}

void BM_Floor(benchmark::State& state) {
    auto http = HttpClient::create(default_http_options()).release_value();
    auto key = bench_key();
    std::string body = make_body();
    int64_t round = 0;
    for (auto _ : state) floor_round(*http, fake->origin(), key, body, round++);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}

BENCHMARK(BM_SignedRequest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12)->Repetitions(3);
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12)->Repetitions(3);

// Keeps the median of each side for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
            double ms = r.GetAdjustedRealTime();  // in the benchmarks' unit, milliseconds
            if (r.benchmark_name().starts_with("BM_SignedRequest")) program_ms = ms;
            if (r.benchmark_name().starts_with("BM_Floor")) floor_ms = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

long rss_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// In the child: peak resident memory above what it held before the body existed, in bytes.
int memory_child(const std::string& side, const std::string& origin) {
    long before = rss_kib("VmRSS:");
    auto key = bench_key();
    std::string body = make_body();
    if (side == "program") {
        auto cloud = bench_cloud(origin);
        for (int i = 0; i < memory_rounds; ++i) program_round(*cloud, key, body, i);
    } else {
        auto http = HttpClient::create(default_http_options()).release_value();
        for (int i = 0; i < memory_rounds; ++i) floor_round(*http, origin, key, body, i);
    }
    std::printf("%ld\n", (rss_kib("VmHWM:") - before) * 1024);
    return 0;
}

double measure_memory(const std::string& side) {
    int out[2];
    if (::pipe(out) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl("/proc/self/exe", "cloud_bench", "--memory-child", side.c_str(), fake->origin().c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[64];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text.empty() ? -1 : std::stod(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--memory-child") return memory_child(argv[2], argv[3]);

    auto home = std::filesystem::temp_directory_path() / ("brs-cloud-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    platform::set_user_key_path(home / "user.key");
    fake = testing::FakeService::start();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    double program_mem = measure_memory("program");
    double floor_mem = measure_memory("floor");
    fake.reset();
    std::filesystem::remove_all(home);

    double ratio = floor_ms > 0 ? program_ms / floor_ms : 0;
    const bool time_met = ratio > 0 && ratio <= 1.5, memory_met = program_mem / body_size <= 2;
    std::printf("\ncloud signed 35 MiB POST: program %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.5): %s\n",
                program_ms, floor_ms, ratio, time_met ? "met" : "NOT met");
    std::printf("cloud peak memory above start: program %.1f MiB (%.2f bodies), floor %.1f MiB (%.2f bodies) "
                "(goal <= 2 bodies): %s\n",
                program_mem / (1 << 20), program_mem / body_size, floor_mem / (1 << 20), floor_mem / body_size,
                memory_met ? "met" : "NOT met");
    return time_met && memory_met ? 0 : 1;
}
