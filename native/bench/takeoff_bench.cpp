// Take-off save and load of a 25 MiB document against the container floor in the same run:
// seal with a key already in hand + atomic write; read + open. Goal: at most 1.3x the floor.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/fsx.hpp"
#include "platform/protect.hpp"
#include "storage/container.hpp"
#include "storage/data_key.hpp"
#include "takeoff/store.hpp"

namespace fs = std::filesystem;
using namespace brs;

namespace {

// Timed on the steady clock, so a change of the system time during a run cannot bend a sample.
double seconds(const std::function<void()>& work) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Takes its own copy to sort, and needs at least one sample. With the seven rounds below it picks
// index 3, so up to three slow outliers leave the result within the normal samples.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    fs::path root = fs::temp_directory_path() / ("brs-takeoff-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "data");
    platform::set_user_key_path(root / "user.key");
    takeoff::Folders f{root / "data", root / "data"};
    storage::Disk& disk = storage::real_disk();

    std::string doc;
    doc.reserve(takeoff::document_max);
    // A record is 49 bytes plus the digits of i (two bytes per Arabic letter), so 55 with a
    // six-digit i. The 64 bytes of room therefore keep doc below document_max, and within the
    // reserved buffer.
    for (size_t i = 0; doc.size() + 64 < takeoff::document_max; ++i)
        doc += "{\"id\":" + std::to_string(i) + ",\"label\":\"جدار خارجي\",\"len\":12.5},";
    const std::string key(64, 'a');
    // Obtained once, outside the timed work, so the floor pays for sealing and opening but not for
    // fetching the key.
    auto data_key = storage::load_or_create_data_key(disk, f.base);
    if (!data_key) return 1;
    fs::path floor_file = root / "floor.json";

    std::vector<double> store_save, floor_save, store_load, floor_load;
    // Store and floor run back to back in each round, so a drift in disk speed touches both. Saves
    // come first because the loads read what they wrote.
    for (int round = 0; round < 7; ++round) {
        store_save.push_back(seconds([&] { benchmark::DoNotOptimize(takeoff::save(disk, f, key, doc)); }));
        floor_save.push_back(seconds([&] {
            auto sealed = storage::encrypt_data(*data_key, doc);
            benchmark::DoNotOptimize(platform::atomic_replace(floor_file, platform::tmp_beside(floor_file), *sealed));
        }));
        store_load.push_back(seconds([&] { benchmark::DoNotOptimize(takeoff::load(disk, f, key)); }));
        floor_load.push_back(seconds([&] {
            auto bytes = platform::read_file(floor_file);
            benchmark::DoNotOptimize(storage::decrypt_data(*data_key, *bytes));
        }));
    }
    fs::remove_all(root);

    bool all_met = true;
    auto report = [&](const char* what, const std::vector<double>& ours, const std::vector<double>& floor) {
        // Medians are divided, not single rounds: 120 ms over a 100 ms floor gives 1.20 and is
        // met.
        double ratio = median(ours) / median(floor);
        bool met = ratio <= 1.3;
        // One miss keeps this false, and the later report still prints.
        all_met = all_met && met;
        std::printf("takeoff %-5s 25 MiB: %.1f ms, floor %.1f ms, ratio %.2f (goal <= 1.30): %s\n", what,
                    median(ours) * 1e3, median(floor) * 1e3, ratio, met ? "met" : "NOT met");
    };
    report("save", store_save, floor_save);
    report("load", store_load, floor_load);
    return all_met ? 0 : 1;
}
