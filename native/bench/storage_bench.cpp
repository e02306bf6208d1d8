// db_save and db_load against what they cannot do without, measured in the same run on the same file
// system, interleaved, medians: sealing and writing the bytes durably (plus the hard link of the previous
// copy) for a save, reading and opening the file (its header read apart, so the text is never moved) for
// a load. Goals: save at most 1.5x its floor at 10 and 50 MB, load at most 1.2x. The load's check that
// the text is UTF-8 (about 15 GB/s, a fifth of the decryption's time), which the floor does not do, runs
// on a second core behind the decryption from half a megabyte.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/protect.hpp"
#include "storage/company_db.hpp"
#include "storage/container.hpp"
#include "storage/data_key.hpp"

namespace fs = std::filesystem;
using namespace brs;
using namespace brs::storage;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A company database of about `mb` megabytes: price lines with Arabic names, numbers and nesting.
std::string company_text(size_t mb) {
    std::string out = R"({"settings":{"name":"شركة البناء الحديث","vat":15,"currency":"SAR"},"library":[)";
    const size_t want = mb << 20;
    for (size_t i = 0; out.size() < want; ++i) {
        if (i) out += ',';
        out += R"({"id":")" + std::to_string(100000 + i) + R"(","name":"خرسانة مسلحة للأساسات نوع )" +
               std::to_string(i % 97) + R"(","unit":"م3","price":)" + std::to_string(350 + i % 1000) + "." +
               std::to_string(i % 100) + R"(,"waste":0.05,"parts":{"materials":210.5,"labor":80,"equipment":30.25,)" +
               R"("subcontract":0},"tags":["أساسات","خرسانة",true,null]})";
    }
    out += "]}";
    return out;
}

struct Folder {
    fs::path root;
    DataDir dir;
    DataLock lock;
    explicit Folder(const std::string& name) {
        const char* at = std::getenv("BRS_BENCH_DIR");
        root = fs::path(at ? at : fs::temp_directory_path().string()) / ("brs-bench-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        platform::set_user_key_path(root / "user.key");
        dir.base = root / "data";
    }
    ~Folder() { fs::remove_all(root); }
};

bool write_durably(const fs::path& tmp, const fs::path& target, std::string_view bytes) {
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && ::rename(tmp.c_str(), target.c_str()) == 0;
}

bool sync_folder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The least a save must do: seal, write durably, flush the folder, link the previous copy.
bool save_floor(const DataKey& key, const fs::path& folder, std::string_view text) {
    auto sealed = encrypt_data(key, text);
    if (!sealed.ok()) return false;
    auto db = folder / "company.brs";
    ::unlink((folder / "company.brs.tmp").c_str());
    if (::link(db.c_str(), (folder / "company.brs.tmp").c_str()) != 0) return false;
    if (::rename((folder / "company.brs.tmp").c_str(), (folder / "company.brs.bak").c_str()) != 0) return false;
    return write_durably(folder / "company.tmp", db, *sealed) && sync_folder(folder);
}

// The least a load must do: read the file, its header apart, and open the rest where it lies.
bool load_floor(const DataKey& key, const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string head(container_header, '\0');
    std::string body(static_cast<size_t>(fs::file_size(file)) - container_header, '\0');
    iovec parts[2] = {{head.data(), head.size()}, {body.data(), body.size()}};
    bool ok = ::readv(fd, parts, 2) == static_cast<ssize_t>(head.size() + body.size());
    ::close(fd);
    auto text = open_container(key, head, std::move(body));
    benchmark::DoNotOptimize(text);
    return ok && text.ok();
}

std::map<std::string, double> ratios;

void report(benchmark::State& st, const std::string& name, const std::vector<double>& ours,
            const std::vector<double>& floor) {
    double r = median(ours) / median(floor);
    st.counters["ours_ms"] = median(ours) * 1e3;
    st.counters["floor_ms"] = median(floor) * 1e3;
    st.counters["ratio"] = r;
    ratios[name] = r;
}

// Runs ours and the floor once per iteration, alternating which goes first so neither always meets a
// warm or a cold cache, and reports the medians.
template <typename Ours, typename Floor>
void interleave(benchmark::State& st, const std::string& name, Ours ours_once, Floor floor_once) {
    std::vector<double> ours, floor;
    bool flip = false;
    for (auto _ : st) {
        for (int half = 0; half < 2; ++half) {
            auto t = Clock::now();
            bool mine = half == static_cast<int>(flip);
            if (!(mine ? ours_once() : floor_once())) return st.SkipWithError((name + " failed").c_str());
            (mine ? ours : floor).push_back(seconds_since(t));
        }
        flip = !flip;
        st.SetIterationTime(ours.back());
    }
    report(st, name, ours, floor);
}

void BM_db_save(benchmark::State& st) {
    const size_t mb = static_cast<size_t>(st.range(0));
    Folder f("save");
    const auto text = company_text(mb);
    const auto floor_folder = f.root / "floor";
    fs::create_directories(floor_folder);
    if (!db_save(f.dir, f.lock, text).ok()) return st.SkipWithError("db_save failed");
    auto key = load_or_create_data_key(f.dir.base).release_value();
    if (!write_durably(floor_folder / "company.tmp", floor_folder / "company.brs", text))
        return st.SkipWithError("floor setup failed");
    interleave(
        st, "db_save " + std::to_string(mb) + " MB", [&] { return db_save(f.dir, f.lock, text).ok(); },
        [&] { return save_floor(key, floor_folder, text); });
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}

void BM_db_load(benchmark::State& st) {
    const size_t mb = static_cast<size_t>(st.range(0));
    Folder f("load");
    const auto text = company_text(mb);
    if (!db_save(f.dir, f.lock, text).ok()) return st.SkipWithError("db_save failed");
    auto key = load_or_create_data_key(f.dir.base).release_value();
    auto file = f.dir.base / "company.brs";
    interleave(
        st, "db_load " + std::to_string(mb) + " MB",
        [&] {
            auto r = db_load(f.dir);
            benchmark::DoNotOptimize(r);
            return r.ok();
        },
        [&] { return load_floor(key, file); });
}

}  // namespace

BENCHMARK(BM_db_save)->Arg(1)->Iterations(41)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_db_save)->Arg(10)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_db_save)->Arg(50)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_db_load)->Arg(1)->Iterations(41)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_db_load)->Arg(10)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_db_load)->Arg(50)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::pair<const char*, double> goals[] = {
        {"db_save 10 MB", 1.5}, {"db_save 50 MB", 1.5}, {"db_load 1 MB", 1.2}, {"db_load 10 MB", 1.2},
        {"db_load 50 MB", 1.2}};
    std::printf("\nstorage: median time against the floor measured beside it\n");
    bool met = true;
    for (const auto& [name, r] : ratios) {
        const double* goal = nullptr;
        for (const auto& g : goals)
            if (name == g.first) goal = &g.second;
        if (goal) met = met && r <= *goal;
        if (goal)
            std::printf("  %-16s %.2fx (goal %.1fx): %s\n", name.c_str(), r, *goal, r <= *goal ? "met" : "NOT met");
        else
            std::printf("  %-16s %.2fx\n", name.c_str(), r);
    }
    return met ? 0 : 1;
}
