#pragma once
// DWG drawings are converted to DXF by an outside converter: the ODA File Converter when installed,
// otherwise LibreDWG's dwg2dxf beside the program.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/result.hpp"
#include "app/states.hpp"

namespace brs {

struct DwgConverter {
    enum class Kind { Oda, LibreDwg } kind;
    std::filesystem::path exe;
};

struct DwgSearch {
    std::vector<std::filesystem::path> program_files;  // searched for "ODA/<version folder>/ODAFileConverter"
    std::optional<std::filesystem::path> resource_dir; // holds "libredwg/dwg2dxf"
    // A converter named outright, run with LibreDWG's arguments before any search (test builds' stand-in).
    std::optional<std::filesystem::path> named;
};

// The Program Files counterparts from the environment (ProgramFiles, ProgramW6432, ProgramFiles(x86)),
// "/opt" when none is set; the resource folder is the program's own folder.
DwgSearch default_dwg_search();
std::optional<DwgConverter> find_dwg_converter(const DwgSearch& search);
// The search test builds use: BRS_TEST_DWG_CONVERTER, when it is an absolute path to an executable file,
// names the converter; anything else is ignored and the default search holds.
DwgSearch test_dwg_search();
// "LibreDWG", the ODA version folder's name, or nullopt when there is no converter.
std::optional<std::string> dwg_converter_name(const DwgSearch& search);

struct DwgOptions {
    DwgSearch search = default_dwg_search();
    std::filesystem::path work = std::filesystem::temp_directory_path() / "brisotane-dwg";
    std::chrono::milliseconds timeout{300'000};
    std::chrono::milliseconds poll{200};
    std::chrono::seconds sweep_age{86'400};
};

// Checks the file and the converter, then runs the conversion (blocking); on success the DXF is opened.
Result<std::string> dwg_to_dxf(Picked& picked, const std::string& path, const DwgOptions& options);

class CommandTable;
// The two DWG commands over a converter search (the default one in the program).
void add_dwg_commands(CommandTable& table, DwgSearch (*search)());

}  // namespace brs
